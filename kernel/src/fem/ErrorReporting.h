#pragma once

#include <string>

namespace fem {

// Writes the text to the run log.
void logMessage(const std::string& message);

// Writes the text to the run log, then throws std::invalid_argument with the same text.
[[noreturn]] void logAndThrowInvalidArgument(const std::string& message);

// Refuses a Gauss rule degree: the allowed degrees, then where, then the degree given.
[[noreturn]] void rejectGaussDegree(const char* allowed, const char* where, int degree);

} // namespace fem
