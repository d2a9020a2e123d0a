/*
 * Runs the exports of a finished task from one fixed list of entries. exportResults queries the
 * solutions and characterizations once, then walks the list, skips entries the configuration does
 * not select, and has makeExporter build a short-lived exporter for each of the others. The entry
 * decides both the exporter's name and which of the two queries it receives.
 */
#include "output/ExportManager.h"

#include <algorithm>
#include <memory>
#include <set>

#include "core/FileSystemHelpers.h"
#include "core/GlobalDefinitions.h"
#include "output/AsciiExporter.h"
#include "output/CerealExporter.h"
#include "output/StructuredExporter.h"
#include "output/VtkPugExporter.h"
#include "storage/StorageManager.h"

namespace output {

namespace {

using Kind = ExporterEntry::Kind;
using Results = ExporterEntry::Results;
using Files = ExporterEntry::Files;

// The content type follows from the kind: vtk and cereal exporters get mesh data, ascii and
// structured ones get global data. The Files value of an entry plays no part in this choice.
std::unique_ptr<Exporter> makeExporter(const ExporterEntry& entry, const boost::filesystem::path& outputDirectory,
                                       SimulationInfo* simulationInfo)
{
    const std::string& name = entry.results == Results::solutions ? solutionExporterName : characterizationExporterName;
    const std::set<int> meshData{MESH_DATA};
    const std::set<int> globalData{GLOBAL_DATA};
    switch (entry.kind) {
    case Kind::vtk: return std::make_unique<VtkPugExporter>(name, meshData, outputDirectory, simulationInfo);
    case Kind::cereal: return std::make_unique<CerealExporter>(name, meshData, outputDirectory, simulationInfo, ".bin");
    case Kind::ascii: return std::make_unique<AsciiExporter>(name, globalData, outputDirectory, simulationInfo);
    case Kind::structured:
        return std::make_unique<StructuredExporter>(name, globalData, outputDirectory, simulationInfo);
    }
    // Reached only for a value outside the listed kinds. The caller dereferences the result
    // without a check, so a new kind needs its own case above.
    return nullptr;
}

} // namespace

// The list is built on the first call and shared afterwards, so the returned reference stays valid
// for the rest of the run. Its order is the order of the exports.
const std::vector<ExporterEntry>& exporterEntries()
{
    // The cereal archives, the characterisation table and its run-record entries are always written.
    static const std::vector<ExporterEntry> entries = {
        {Kind::vtk, Results::solutions, core::ExporterType::vtk, Files::perMeshAndTimeStep},
        {Kind::cereal, Results::solutions, std::nullopt, Files::perMeshAndTimeStep},
        {Kind::vtk, Results::characterizations, core::ExporterType::vtk, Files::perMeshAndTimeStep},
        {Kind::cereal, Results::characterizations, std::nullopt, Files::perMeshAndTimeStep},
        {Kind::ascii, Results::characterizations, std::nullopt, Files::perTask},
        {Kind::structured, Results::characterizations, std::nullopt, Files::none},
    };
    return entries;
}

// An entry without selectedBy passes at once, and the test order matters because the optional is
// dereferenced only after that check. With an empty exporter list the vtk entries drop out and the
// other four still run.
bool isExported(const ExporterEntry& entry, const core::Config& config)
{
    return !entry.selectedBy ||
           std::find(config.exporter.begin(), config.exporter.end(), *entry.selectedBy) != config.exporter.end();
}

ExportManager::ExportManager(const core::Config* configuration, const boost::filesystem::path& outputDirectory,
                             SimulationInfo* simulationInfo)
    : configuration(configuration), outputDirectory(outputDirectory), simulationInfo(simulationInfo)
{
}

ExportManager::~ExportManager() = default;

void ExportManager::exportResults(StorageManager& storage, fem::Discretization& discretization)
{
    // Comes before the loop so that the directory is there when the first exporter writes its
    // files.
    createDirectory(outputDirectory);
    const ContainerQuery solutions = storage.querySolutions();
    const ContainerQuery characterizations = storage.queryCharacterizations();
    for (const auto& entry : exporterEntries()) {
        if (!isExported(entry, *configuration))
            continue;
        // The exporter is a temporary that is destroyed at the end of this statement, before the
        // next entry starts. An exception from it leaves the loop, so the later entries do not
        // run.
        makeExporter(entry, outputDirectory, simulationInfo)
            ->exportContainers(entry.results == Results::solutions ? solutions : characterizations, discretization);
    }
}

} // namespace output
