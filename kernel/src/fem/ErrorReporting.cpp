#include "fem/ErrorReporting.h"

#include <stdexcept>

#include "core/logging/LogService.h"

namespace fem {

void logMessage(const std::string& message) { logging::LogService::log(message); }

void logAndThrowInvalidArgument(const std::string& message)
{
    logMessage(message);
    throw std::invalid_argument(message);
}

} // namespace fem
