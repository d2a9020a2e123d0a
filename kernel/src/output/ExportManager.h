#pragma once

#include <optional>
#include <vector>

#include <boost/filesystem/path.hpp>

#include "core/Config.h"

class SimulationInfo;
class StorageManager;

namespace fem {
class Discretization;
}

namespace output {

// One exporter run of the export of a finished task. The export and the run's file limit both
// read the list of these, so a new exporter is one more entry there.
struct ExporterEntry {
    enum class Kind { vtk, cereal, ascii, structured };
    enum class Results { solutions, characterizations };
    enum class Files {
        perMeshAndTimeStep, // a file per mesh of the results and time step
        perTask,            // at most one file for the task
        none                // into the run record only
    };

    Kind kind;
    Results results;
    // Runs when the configuration's exporter list names it; without one it always runs.
    std::optional<core::ExporterType> selectedBy;
    Files files;
};

// The exporter runs in the order the export makes them.
const std::vector<ExporterEntry>& exporterEntries();
// Whether the export makes this entry under the configuration.
bool isExported(const ExporterEntry& entry, const core::Config& config);

// Runs the exporters of one finished task over its stored results, in the order of exporterEntries.
class ExportManager {
public:
    ExportManager(const core::Config* configuration, const boost::filesystem::path& outputDirectory,
                  SimulationInfo* simulationInfo);
    virtual ~ExportManager();

    void exportResults(StorageManager& storage, fem::Discretization& discretization);

private:
    const core::Config* configuration;
    boost::filesystem::path outputDirectory;
    SimulationInfo* simulationInfo;
};

} // namespace output
