/*
 * Puts refusals into the run log before throwing them as std::invalid_argument.
 */
#include "fem/ErrorReporting.h"

#include <sstream>

#include <stdexcept>

#include "core/logging/LogService.h"

namespace fem {

void logMessage(const std::string& message) { logging::LogService::log(message); }

void logAndThrowInvalidArgument(const std::string& message)
{
    logMessage(message);
    throw std::invalid_argument(message);
}

void rejectGaussDegree(const char* allowed, const char* where, int degree)
{
    std::ostringstream text;
    // The cast to unsigned means a negative degree is printed wrapped: -1 appears as 4294967295.
    text << allowed << where << static_cast<unsigned>(degree) << " ." << std::endl;
    logAndThrowInvalidArgument(text.str());
}

} // namespace fem
