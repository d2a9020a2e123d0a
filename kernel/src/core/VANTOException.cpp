#include "core/VANTOException.h"

#include <boost/exception/get_error_info.hpp>

#include "info/ExceptionInfo.h"

VANTOException::~VANTOException() noexcept = default;

const char* VANTOException::what() const noexcept
{
    const VANTOExceptionType* kind = boost::get_error_info<VANTOExceptionTypeInfo>(*this);
    if (kind == nullptr) {
        return "VANTOException";
    }
    switch (static_cast<int>(*kind)) {
    case FileNotFound: return "File not found";
    case InvalidInputFile: return "Invald input file";
    case NormIsInfinite: return "Norm is infinite";
    case CannotCompletePolygon: return "Can't complete polygon";
    case DuplicateLines: return "Duplicate lines";
    case NoUniqueSurroundingEdge: return "No unique edge found for surrounding polygon";
    default: return "VANTOException";
    }
}

void makeExceptionInfo(const VANTOException& e, ExceptionInfo& out)
{
    out.what = e.what();
    const VANTOExceptionType* kind = boost::get_error_info<VANTOExceptionTypeInfo>(e);
    out.exceptionType = kind != nullptr ? static_cast<int>(*kind) : 0;
    const int* line = boost::get_error_info<boost::throw_line>(e);
    out.throwLine = (line != nullptr && *line != -1) ? *line : 0;
    if (const char* const* file = boost::get_error_info<boost::throw_file>(e)) {
        out.throwFile = *file;
    }
    if (const char* const* function = boost::get_error_info<boost::throw_function>(e)) {
        out.throwFunction = *function;
    }
}
