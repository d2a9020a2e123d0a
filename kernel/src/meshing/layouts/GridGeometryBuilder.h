#pragma once

#include <utility>

#include <boost/geometry/index/rtree.hpp>

#include "meshing/geometry/GeometryDefinition.h"
#include "meshing/geometry/GeometryTypes.h"

namespace meshing {

// Vertices appended so far during one grid layout build, with their ids.
using VertexSearchTree = boost::geometry::index::rtree<std::pair<GeoPoint, int>, boost::geometry::index::quadratic<16>>;

// Id of a stored vertex that coincides with (x, y), or of a new one.
int findOrAddVertex(double x, double y, GeometryDefinition& geometry, VertexSearchTree& tree);

// Appends an edge between the (merged) end points; returns its id.
int addSegmentEdge(const GeoPoint& start, const GeoPoint& end, GeometryDefinition& geometry, VertexSearchTree& tree);

// Closes a grid layout: the four outer edges of the w x h rectangle as the groups "edge1" (bottom)
// to "edge4" (left), the group "metal" and its named point at (s/2, s/2).
void addFrameAndMetalGroup(double w, double h, double s, GeometryDefinition& geometry, VertexSearchTree& tree);

// Flat-topped hexagon of circumradius r with its bounding box corner at the origin.
GeoPolygon makeHexagonTemplate(double r);

// Appends the template moved to column i, row j of the honeycomb.
void placeHexagon(const GeoPolygon& hexagonTemplate, int i, int j, double r, double s, GeoMultiPolygon& hexagons);

} // namespace meshing
