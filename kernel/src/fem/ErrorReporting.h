#pragma once

#include <string>

namespace fem {

// Writes the text to the run log.
void logMessage(const std::string& message);

// Writes the text to the run log, then throws std::invalid_argument with the same text.
[[noreturn]] void logAndThrowInvalidArgument(const std::string& message);

} // namespace fem
