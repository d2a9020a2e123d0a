#pragma once

#include <stdexcept>
#include <string>

#include <boost/filesystem/path.hpp>

class SimulationInfo;

namespace input {
class SimulationParameters;
}

namespace cmd {

class SweepResult;

// The sweep result file could not be opened or written: a failure of the run, not of the
// result processing.
class SweepResultFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes the sweep table as a tab-separated text file, followed by the maximum-power-point block.
class SweepResultExporter {
public:
    SweepResultExporter(const input::SimulationParameters* parameters, const boost::filesystem::path& outputDirectory);
    virtual ~SweepResultExporter() = default;

    // A file that cannot be written is logged and thrown (SweepResultFileError).
    void write(const SweepResult& result, const std::string& fileName, SimulationInfo* simulationInfo) const;

private:
    const input::SimulationParameters* parameters = nullptr;
    boost::filesystem::path outputDirectory;
};

} // namespace cmd
