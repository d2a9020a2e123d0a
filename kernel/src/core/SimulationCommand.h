#pragma once

#include <memory>

#include "core/Command.h"
#include "core/Config.h"

// Reads the simulation input, runs the task or the sweep and writes the run information.
class SimulationCommand : public Command {
public:
    explicit SimulationCommand(std::shared_ptr<input::Config> config);
    ~SimulationCommand() override;
    void execute() override;

private:
    std::shared_ptr<input::Config> config;
};
