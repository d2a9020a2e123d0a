#pragma once

#include <boost/filesystem/path.hpp>

class SimulationInfo;
class StorageManager;

namespace fem {
class Discretization;
}

namespace core {
class Config;
} // namespace core

namespace output {

// Runs the exporters of one finished task over its stored results, in a fixed order.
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
