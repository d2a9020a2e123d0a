/*
 * Turns global results into a single GlobalDataInfo and hands it to simulationInfo, writing no
 * file itself. The base class's exportContainers reaches exportGlobalData for GLOBAL_DATA, while
 * the mesh hook does nothing here.
 */
#include "output/StructuredExporter.h"

#include "info/SimulationInfo.h"

namespace output {

StructuredExporter::StructuredExporter(const std::string& name, const std::set<int>& contentTypes,
                                       const boost::filesystem::path& outputDirectory, SimulationInfo* simulationInfo)
    : Exporter(name, contentTypes, outputDirectory, simulationInfo)
{
}

StructuredExporter::~StructuredExporter() = default;

void StructuredExporter::exportMeshData(const ContainerQuery&, fem::Discretization&) {}

void StructuredExporter::exportGlobalData(const ContainerQuery& query, fem::Discretization&)
{
    // Without results no empty record is added, and without a simulationInfo there is nobody to
    // receive one.
    if (query.results.empty() || !simulationInfo)
        return;
    GlobalDataInfo info;
    info.path = outputDirectory.generic_string();
    // The sorted result fixes the order of the entries: by time step, then by iteration, with NaN
    // times last.
    for (const auto& c : query.sorted(compareContainersByTime).results) {
        GlobalDataEntry entry;
        entry.name = c->name;
        entry.quantityType = c->quantityIdentifier.quantityType;
        entry.solutionQuantity = c->quantityIdentifier.solutionQuantity;
        entry.characterizationQuantity = c->quantityIdentifier.characterizationQuantity;
        entry.meshId = c->meshId;
        entry.pdeType = c->pdeType;
        entry.timeStep = c->timeStep;
        // The cast follows the type of the target field, so it needs no edit when that type
        // changes.
        entry.iteration = static_cast<decltype(entry.iteration)>(c->iteration);
        entry.unitStr = c->unitStr;
        entry.values = c->values;
        entry.valuesPerSubdomain.insert(c->valuesPerSubdomain.begin(), c->valuesPerSubdomain.end());
        info.globalDataEntries.push_back(entry);
    }
    simulationInfo->addGlobalDataInfo(info);
}

} // namespace output
