#pragma once

#include <exception>
#include <string>

#include <boost/exception/error_info.hpp>
#include <boost/exception/exception.hpp>
#include <boost/exception/info.hpp>

// Error kinds of VANTOException. Kinds without a name of their own (6 to 22, 24) are raised
// by the geometry front end as plain numbers.
enum VANTOExceptionType {
    FileNotFound = 1,
    InvalidInputFile = 2,
    NormIsInfinite = 3,
    CannotCompletePolygon = 4,
    DuplicateLines = 5,
    NoUniqueSurroundingEdge = 23
};

struct tag_VANTOExceptionTypeInfo {};
struct tag_VANTOExceptionString {};
struct tag_VANTOExceptionInt1 {};
struct tag_VANTOExceptionPoint1X {};
struct tag_VANTOExceptionPoint1Y {};
struct tag_VANTOExceptionPoint2X {};
struct tag_VANTOExceptionPoint2Y {};
struct tag_VANTOExceptionPoint3X {};
struct tag_VANTOExceptionPoint3Y {};
struct tag_VANTOExceptionUnsuppPolylines {};
struct tag_VANTOExceptionUnsuppLWPolylines {};
struct tag_VANTOExceptionUnsuppSplines {};
struct tag_VANTOExceptionUnsuppEllipses {};
struct tag_VANTOExceptionUnsuppArcs {};
struct tag_VANTOExceptionUnsuppCircles {};
struct tag_VANTOExceptionUnsuppTexts {};
struct tag_VANTOExceptionUnsuppOther {};

using VANTOExceptionTypeInfo = boost::error_info<tag_VANTOExceptionTypeInfo, VANTOExceptionType>;
using VANTOExceptionString = boost::error_info<tag_VANTOExceptionString, std::string>;
using VANTOExceptionInt1 = boost::error_info<tag_VANTOExceptionInt1, int>;
using VANTOExceptionPoint1X = boost::error_info<tag_VANTOExceptionPoint1X, double>;
using VANTOExceptionPoint1Y = boost::error_info<tag_VANTOExceptionPoint1Y, double>;
using VANTOExceptionPoint2X = boost::error_info<tag_VANTOExceptionPoint2X, double>;
using VANTOExceptionPoint2Y = boost::error_info<tag_VANTOExceptionPoint2Y, double>;
using VANTOExceptionPoint3X = boost::error_info<tag_VANTOExceptionPoint3X, double>;
using VANTOExceptionPoint3Y = boost::error_info<tag_VANTOExceptionPoint3Y, double>;
using VANTOExceptionUnsuppPolylines = boost::error_info<tag_VANTOExceptionUnsuppPolylines, int>;
using VANTOExceptionUnsuppLWPolylines = boost::error_info<tag_VANTOExceptionUnsuppLWPolylines, int>;
using VANTOExceptionUnsuppSplines = boost::error_info<tag_VANTOExceptionUnsuppSplines, int>;
using VANTOExceptionUnsuppEllipses = boost::error_info<tag_VANTOExceptionUnsuppEllipses, int>;
using VANTOExceptionUnsuppArcs = boost::error_info<tag_VANTOExceptionUnsuppArcs, int>;
using VANTOExceptionUnsuppCircles = boost::error_info<tag_VANTOExceptionUnsuppCircles, int>;
using VANTOExceptionUnsuppTexts = boost::error_info<tag_VANTOExceptionUnsuppTexts, int>;
using VANTOExceptionUnsuppOther = boost::error_info<tag_VANTOExceptionUnsuppOther, int>;

// The program's own exception; raise it with boost::throw_exception so that it can be cloned.
// Its text follows the attached kind, looked up anew on every call.
// The geometry kinds without a text of their own (6 to 22, 24) answer with what is wrong, from
// their attached points, texts and counts, and the drawing's file name when one is attached.
struct VANTOException : virtual std::exception, virtual boost::exception {
    ~VANTOException() noexcept override;
    const char* what() const noexcept override;

private:
    mutable std::string text; // the last composed answer of what()
};
