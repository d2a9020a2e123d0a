/*
 * Copies the message and whatever details are attached to an exception into a plain record that
 * can be serialised.
 */
#include "info/ExceptionInfo.h"

#include <boost/exception/get_error_info.hpp>

#include "core/VANTOException.h"

void makeExceptionInfo(const VANTOException& e, ExceptionInfo& out)
{
    out.what = e.what();
    const VANTOExceptionType* kind = boost::get_error_info<VANTOExceptionTypeInfo>(e);
    // An exception without an attached type is recorded as 0.
    out.exceptionType = kind != nullptr ? static_cast<int>(*kind) : 0;
    const int* line = boost::get_error_info<boost::throw_line>(e);
    // A missing line and the marker −1 both become 0.
    out.throwLine = (line != nullptr && *line != -1) ? *line : 0;
    if (const char* const* file = boost::get_error_info<boost::throw_file>(e)) {
        out.throwFile = *file;
    }
    if (const char* const* function = boost::get_error_info<boost::throw_function>(e)) {
        out.throwFunction = *function;
    }
}
