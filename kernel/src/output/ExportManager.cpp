#include "output/ExportManager.h"

#include <algorithm>

#include "core/Config.h"
#include "core/FileSystemHelpers.h"
#include "core/GlobalDefinitions.h"
#include "output/AsciiExporter.h"
#include "output/CerealExporter.h"
#include "output/StructuredExporter.h"
#include "output/VtkPugExporter.h"
#include "storage/StorageManager.h"

namespace output {

ExportManager::ExportManager(const core::Config* configuration, const boost::filesystem::path& outputDirectory,
                             SimulationInfo* simulationInfo)
    : configuration(configuration), outputDirectory(outputDirectory), simulationInfo(simulationInfo)
{
}

ExportManager::~ExportManager() = default;

void ExportManager::exportResults(StorageManager& storage, fem::Discretization& discretization)
{
    createDirectory(outputDirectory);
    const auto& exporters = configuration->exporter;
    const bool vtk = std::find(exporters.begin(), exporters.end(), core::ExporterType::vtk) != exporters.end();
    const std::set<int> meshData{MESH_DATA};
    const std::set<int> globalData{GLOBAL_DATA};

    const ContainerQuery solutions = storage.querySolutions();
    if (vtk) {
        VtkPugExporter exporter(solutionExporterName, meshData, outputDirectory, simulationInfo);
        exporter.exportContainers(solutions, discretization);
    }
    {
        CerealExporter exporter(solutionExporterName, meshData, outputDirectory, simulationInfo, ".bin");
        exporter.exportContainers(solutions, discretization);
    }

    const ContainerQuery characterizations = storage.queryCharacterizations();
    if (vtk) {
        VtkPugExporter exporter(characterizationExporterName, meshData, outputDirectory, simulationInfo);
        exporter.exportContainers(characterizations, discretization);
    }
    {
        CerealExporter exporter(characterizationExporterName, meshData, outputDirectory, simulationInfo, ".bin");
        exporter.exportContainers(characterizations, discretization);
    }
    {
        AsciiExporter exporter(characterizationExporterName, globalData, outputDirectory, simulationInfo);
        exporter.exportContainers(characterizations, discretization);
    }
    {
        StructuredExporter exporter(characterizationExporterName, globalData, outputDirectory, simulationInfo);
        exporter.exportContainers(characterizations, discretization);
    }
}

} // namespace output
