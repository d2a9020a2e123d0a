/*
 * Gathers optional details about a geometry fault and turns them into one thrown VANTOException.
 * Each setter stores its value and returns the same object, so calls can be chained and must end
 * in raise, as nothing is thrown before it.
 */
#include "meshing/geometry/GeometryError.h"

#include <boost/exception/errinfo_file_name.hpp>
#include <boost/throw_exception.hpp>

#include "core/VANTOException.h"

namespace meshing {

GeometryError& GeometryError::point1(double x, double y)
{
    // Setting a detail again replaces the earlier value.
    points_[0] = std::array<double, 2>{x, y};
    return *this;
}

GeometryError& GeometryError::point2(double x, double y)
{
    points_[1] = std::array<double, 2>{x, y};
    return *this;
}

GeometryError& GeometryError::point3(double x, double y)
{
    points_[2] = std::array<double, 2>{x, y};
    return *this;
}

GeometryError& GeometryError::text(const std::string& value)
{
    text_ = value;
    return *this;
}

GeometryError& GeometryError::int1(int value)
{
    int1_ = value;
    return *this;
}

GeometryError& GeometryError::fileName(const std::string& value)
{
    fileName_ = value;
    return *this;
}

GeometryError& GeometryError::unsupportedCounts(const std::array<int, 8>& counts)
{
    counts_ = counts;
    return *this;
}

void GeometryError::raise() const
{
    VANTOException e;
    e << VANTOExceptionTypeInfo(static_cast<VANTOExceptionType>(kind_));
    // Only details that were set are attached, so a handler can tell a missing point from one at
    // (0, 0).
    if (points_[0]) {
        e << VANTOExceptionPoint1X((*points_[0])[0]) << VANTOExceptionPoint1Y((*points_[0])[1]);
    }
    if (points_[1]) {
        e << VANTOExceptionPoint2X((*points_[1])[0]) << VANTOExceptionPoint2Y((*points_[1])[1]);
    }
    if (points_[2]) {
        e << VANTOExceptionPoint3X((*points_[2])[0]) << VANTOExceptionPoint3Y((*points_[2])[1]);
    }
    if (text_) {
        e << VANTOExceptionString(*text_);
    }
    if (int1_) {
        e << VANTOExceptionInt1(*int1_);
    }
    if (fileName_) {
        e << boost::errinfo_file_name(*fileName_);
    }
    if (counts_) {
        const auto& c = *counts_;
        // The meaning of a count is its position alone: c[0] is polylines and c[4] lightweight
        // polylines, so callers must fill the array in the declared order.
        e << VANTOExceptionUnsuppPolylines(c[0]) << VANTOExceptionUnsuppTexts(c[1]) << VANTOExceptionUnsuppCircles(c[2])
          << VANTOExceptionUnsuppArcs(c[3]) << VANTOExceptionUnsuppLWPolylines(c[4])
          << VANTOExceptionUnsuppEllipses(c[5]) << VANTOExceptionUnsuppSplines(c[6]) << VANTOExceptionUnsuppOther(c[7]);
    }
    // The plain function is used because the BOOST_THROW_EXCEPTION macro would add the source
    // location.
    boost::throw_exception(e);
}

} // namespace meshing
