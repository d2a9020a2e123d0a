#pragma once

#include <chrono>
#include <memory>

#include "cmd/Command.h"
#include "core/Config.h"
#include "info/SimulationInfo.h"
#include "input/SimulationParameters.h"

// Reads the simulation input, runs the task or the sweep and writes the run information,
// also after a failure.
class SimulationCommand : public Command {
public:
    explicit SimulationCommand(std::shared_ptr<core::Config> config);
    ~SimulationCommand() override;
    void execute() override;

private:
    void readSimulationInput();
    // Writes the JSON record, then the binary one.
    void writeSimulationInfo() const;
    // The same inside a failure handler: nothing may replace the failure being reported.
    void writeSimulationInfoAfterFailure() const noexcept;

    std::chrono::system_clock::time_point startTime{};
    std::shared_ptr<core::Config> config;
    std::shared_ptr<input::SimulationParameters> parameters;
    SimulationInfo simulationInfo;
};
