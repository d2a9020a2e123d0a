#include "core/VANTOException.h"

#include <boost/exception/get_error_info.hpp>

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
