#pragma once

#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <boost/geometry/geometries/ring.hpp>

namespace meshing {

// Clockwise, closed rings of 2D double points; holes counter-clockwise.
using GeoPoint = boost::geometry::model::d2::point_xy<double>;
using GeoRing = boost::geometry::model::ring<GeoPoint>;
using GeoPolygon = boost::geometry::model::polygon<GeoPoint>;
using GeoMultiPolygon = boost::geometry::model::multi_polygon<GeoPolygon>;

} // namespace meshing
