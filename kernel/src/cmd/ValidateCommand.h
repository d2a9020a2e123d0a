#pragma once

#include <memory>

#include "cmd/Command.h"
#include "core/Config.h"

namespace cmd {

// Reads and validates the simulation input and reports the verdict; never fails on a bad input.
class ValidateCommand : public Command {
public:
    explicit ValidateCommand(std::shared_ptr<core::Config> config);
    ~ValidateCommand() override;
    void execute() override;

private:
    std::shared_ptr<core::Config> config;
};

} // namespace cmd
