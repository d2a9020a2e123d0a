#pragma once

#include <utility>

#include <boost/geometry/index/rtree.hpp>

#include "meshing/GeometryDefinition.h"
#include "meshing/GeometryTypes.h"

namespace meshing {

// Vertices appended so far during one grid layout build, with their ids.
using VertexSearchTree =
    boost::geometry::index::rtree<std::pair<GeoPoint, int>, boost::geometry::index::quadratic<16>>;

// Id of a stored vertex that coincides with (x, y), or of a new one.
int findOrAddVertex(double x, double y, GeometryDefinition& geometry, VertexSearchTree& tree);

// Appends an edge between the (merged) end points; returns its id.
int addSegmentEdge(const GeoPoint& start, const GeoPoint& end, GeometryDefinition& geometry,
                   VertexSearchTree& tree);

// Flat-topped hexagon of circumradius r with its bounding box corner at the origin.
GeoPolygon makeHexagonTemplate(double r);

// Appends the template moved to column i, row j of the honeycomb.
void placeHexagon(const GeoPolygon& hexagonTemplate, int i, int j, double r, double s,
                  GeoMultiPolygon& hexagons);

}  // namespace meshing
