/*
 * Turns the data attached to an exception into its message. what() reads the kind first: some
 * kinds have a fixed text, the others go to geometryFault(), which composes a sentence from
 * whatever points, counts and strings are attached. The helpers cope with absent data by leaving
 * that part out, so a raiser may attach less than a message can show. A composed message is stored
 * in the exception itself, since what() hands out a bare pointer.
 */
#include "core/VANTOException.h"

#include <sstream>

#include <boost/exception/errinfo_file_name.hpp>
#include <boost/exception/get_error_info.hpp>

VANTOException::~VANTOException() noexcept = default;

namespace {

// The pointer is null when the tag was not attached, and otherwise refers to data owned by the
// exception.
template <class Tag>
const typename Tag::value_type* tag(const VANTOException& e)
{
    return boost::get_error_info<Tag>(e);
}

// "(x, y)" of the point tags n = 1, 2, 3, empty when they are missing.
std::string point(const VANTOException& e, int n)
{
    // Any n other than 1 or 2 selects the third point.
    const double* x = n == 1 ? tag<VANTOExceptionPoint1X>(e) : n == 2 ? tag<VANTOExceptionPoint2X>(e)
                                                                      : tag<VANTOExceptionPoint3X>(e);
    const double* y = n == 1 ? tag<VANTOExceptionPoint1Y>(e) : n == 2 ? tag<VANTOExceptionPoint2Y>(e)
                                                                      : tag<VANTOExceptionPoint3Y>(e);
    if (x == nullptr || y == nullptr)
        return {};
    std::ostringstream text;
    // Nine significant digits, with trailing zeros dropped: 0.5 and 2 print as "(0.5, 2)".
    text.precision(9);
    text << "(" << *x << ", " << *y << ")";
    return text.str();
}

std::string unsupported(const VANTOException& e)
{
    // Absent and zero counts are skipped. Two polylines and one arc give " (2 polylines, 1 arcs;
    // only lines and points are read)"; the leading blank lets the caller append it directly.
    const std::pair<const int*, const char*> counts[] = {
        {tag<VANTOExceptionUnsuppPolylines>(e), "polylines"},   {tag<VANTOExceptionUnsuppTexts>(e), "texts"},
        {tag<VANTOExceptionUnsuppCircles>(e), "circles"},       {tag<VANTOExceptionUnsuppArcs>(e), "arcs"},
        {tag<VANTOExceptionUnsuppLWPolylines>(e), "lightweight polylines"},
        {tag<VANTOExceptionUnsuppEllipses>(e), "ellipses"},     {tag<VANTOExceptionUnsuppSplines>(e), "splines"},
        {tag<VANTOExceptionUnsuppOther>(e), "other entities"}};
    std::string text;
    for (const auto& [count, name] : counts) {
        if (count != nullptr && *count > 0)
            text += (text.empty() ? "" : ", ") + std::to_string(*count) + " " + name;
    }
    return text.empty() ? text : " (" + text + "; only lines and points are read)";
}

// What went wrong, for the geometry kinds without a text of their own; empty for other kinds.
std::string geometryFault(const VANTOException& e, int kind)
{
    const std::string* text = tag<VANTOExceptionString>(e);
    const int* position = tag<VANTOExceptionInt1>(e);
    switch (kind) {
    case 6: return "the file cannot be opened as a drawing";
    // The parentheses are needed because + binds tighter than the conditional operator.
    case 7: return "the DXF reader failed" + (position ? " at line " + std::to_string(*position) : std::string());
    case 8: return "the entities of the drawing cannot be traversed (a block inserts itself, or too many entities)";
    case 9: return "the drawing holds entities that are not read" + unsupported(e);
    case 10: return "a line has both ends at the same point " + point(e, 1);
    case 11: return "two edges cross at " + point(e, 1);
    case 12: return "the drawing has more than one outer polygon";
    case 13: return "the drawing has no outer polygon";
    case 14: return "a polygon is not valid" + (text ? " (" + *text + ")" : std::string());
    case 15: return "the outer polygon passes through a node twice";
    case 16: return "an edge does not have exactly two nodes";
    case 17: return "two edges join the same two nodes";
    case 18: return "the vertex " + point(e, 1) + " lies on the edge from " + point(e, 2) + " to " + point(e, 3);
    case 21: return "the chains of a polygon do not join up";
    case 22:
        return "a second inside-subdomain point in the region " + point(e, 1) + ", " + point(e, 2) + ", " +
               point(e, 3) + "..." + (text ? " already named \"" + *text + "\"" : std::string());
    case 24: return "a polygon has no edge apart from the outer polygon";
    // An empty answer makes what() fall back to the class name.
    default: return {};
    }
}

} // namespace

const char* VANTOException::what() const noexcept
{
    const VANTOExceptionType* kind = boost::get_error_info<VANTOExceptionTypeInfo>(*this);
    if (kind == nullptr) {
        return "VANTOException";
    }
    // Switching on the plain number lets kinds without an enumerator reach the default branch.
    switch (static_cast<int>(*kind)) {
    case FileNotFound: return "File not found";
    case InvalidInputFile: return "Invald input file";
    case NormIsInfinite: return "Norm is infinite";
    case CannotCompletePolygon: return "Can't complete polygon";
    case DuplicateLines: return "Duplicate lines";
    case NoUniqueSurroundingEdge: return "No unique edge found for surrounding polygon";
    default: break;
    }
    // The geometry faults without a text of their own say what is wrong and in which drawing.
    try {
        // Composing allocates memory and may throw, which would end the program inside a noexcept
        // function; the catch below answers with a literal instead.
        const std::string fault = geometryFault(*this, static_cast<int>(*kind));
        if (fault.empty())
            return "VANTOException";
        const std::string* file = boost::get_error_info<boost::errinfo_file_name>(*this);
        text = (file != nullptr ? "geometry error in the drawing \"" + *file + "\": " : "geometry error: ") + fault;
        // The pointer stays valid only until the next what() on this object or its destruction, so
        // a caller that needs the text longer must copy it.
        return text.c_str();
    } catch (...) {
        return "VANTOException";
    }
}
