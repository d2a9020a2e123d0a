/*
 * Shares ownership of the configuration it is given, and reports any call to execute() by throwing
 * std::logic_error.
 */
#include "core/ValidateCommand.h"

#include <stdexcept>

namespace cmd {

ValidateCommand::ValidateCommand(std::shared_ptr<input::Config> config) : config(std::move(config)) {}

ValidateCommand::~ValidateCommand() = default;

void ValidateCommand::execute()
{
    throw std::logic_error("validate command not built yet");
}

} // namespace cmd
