#pragma once

#include <memory>

#include "cmd/Command.h"
#include "core/Config.h"

namespace cmd {

// Reads and validates the simulation input and reports the verdict on standard output (a failure on
// standard error as well); a bad input does not throw, it makes the command failed().
class ValidateCommand : public Command {
public:
    explicit ValidateCommand(std::shared_ptr<core::Config> config);
    ~ValidateCommand() override;
    void execute() override;
    bool failed() const override { return invalid; }

private:
    void reportFailure(const std::string& message);

    std::shared_ptr<core::Config> config;
    bool invalid = false;
};

} // namespace cmd
