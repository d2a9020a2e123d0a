/*
 * Keeps shared ownership of the configuration for as long as the command lives.
 */
#include "core/SimulationCommand.h"

#include <stdexcept>

SimulationCommand::SimulationCommand(std::shared_ptr<input::Config> config) : config(std::move(config)) {}

SimulationCommand::~SimulationCommand() = default;

void SimulationCommand::execute()
{
    throw std::logic_error("simulation command not built yet");
}
