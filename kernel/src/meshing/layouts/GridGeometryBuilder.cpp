/*
 * Builds the parts of a hexagon grid drawing: a template hexagon, its moved copies, and the
 * rectangular frame with its groups. Points enter the geometry through a search tree that reuses
 * vertices already there, so the tree and the vertex list must be passed together and grow in
 * step.
 */
#include "meshing/layouts/GridGeometryBuilder.h"

#include <cmath>
#include <iterator>
#include <vector>

#include <boost/geometry.hpp>

#include "meshing/geometry/EpsilonDifference.h"

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

namespace meshing {

namespace {

// The tolerance is relative, about 2.2e-14 near 1.0, so 0 and 1e-17 still count as different.
bool sameCoordinate(double a, double b) { return a == b || epsilonDifference(a, b) <= 100.0; }

} // namespace

int findOrAddVertex(double x, double y, GeometryDefinition& geometry, VertexSearchTree& tree)
{
    const GeoPoint point(x, y);
    std::vector<std::pair<GeoPoint, int>> nearest;
    tree.query(bgi::nearest(point, 3), std::back_inserter(nearest));
    // Candidates are tried nearest first. More than one is needed because the match is made per
    // coordinate with a relative tolerance, so the nearest point need not be the one that matches.
    std::sort(nearest.begin(), nearest.end(), [&](const auto& a, const auto& b) {
        return bg::comparable_distance(a.first, point) < bg::comparable_distance(b.first, point);
    });
    for (const auto& [stored, id] : nearest) {
        if (sameCoordinate(stored.x(), x) && sameCoordinate(stored.y(), y)) {
            return id;
        }
    }
    // The id is taken before the append so that it equals the position.
    const int id = static_cast<int>(geometry.vertices.size());
    geometry.vertices.push_back({id, x, y, 0.0});
    tree.insert(std::make_pair(point, id));
    return id;
}

int addSegmentEdge(const GeoPoint& start, const GeoPoint& end, GeometryDefinition& geometry, VertexSearchTree& tree)
{
    const int first = findOrAddVertex(start.x(), start.y(), geometry, tree);
    const int second = findOrAddVertex(end.x(), end.y(), geometry, tree);
    const int id = static_cast<int>(geometry.edges.size());
    geometry.edges.push_back({id, {first, second}});
    return id;
}

GeoPolygon makeHexagonTemplate(double r)
{
    const double h = std::sqrt(3.0) * r;
    GeoPolygon hexagon;
    auto& ring = hexagon.outer();
    ring.push_back(GeoPoint(r / 2.0, 0.0));
    ring.push_back(GeoPoint(3.0 * r / 2.0, 0.0));
    ring.push_back(GeoPoint(2.0 * r, h / 2.0));
    ring.push_back(GeoPoint(3.0 * r / 2.0, h));
    ring.push_back(GeoPoint(r / 2.0, h));
    ring.push_back(GeoPoint(0.0, h / 2.0));
    ring.push_back(GeoPoint(r / 2.0, 0.0));
    // The points above run counter-clockwise, while GeoPolygon expects clockwise rings; this
    // reverses them.
    bg::correct(hexagon);
    return hexagon;
}

void placeHexagon(const GeoPolygon& hexagonTemplate, int i, int j, double r, double s, GeoMultiPolygon& hexagons)
{
    const double pitchX = 3.0 * r + std::sqrt(3.0) * s;
    const double ty = j * (std::sqrt(3.0) * r + s) / 2.0 + s;
    // Odd rows shift by half a pitch, which leaves a gap of s between facing sides. With r = 2 and
    // s = 1 the pitch is about 7.73, so i = 0, j = 1 moves by about (4.87, 3.23).
    const double tx = (j % 2 == 0 ? i : i + 0.5) * pitchX + s;
    GeoPolygon moved;
    bg::transform(hexagonTemplate, moved, bg::strategy::transform::translate_transformer<double, 2, 2>(tx, ty));
    hexagons.push_back(std::move(moved));
}

void addFrameAndMetalGroup(double w, double h, double s, GeometryDefinition& geometry, VertexSearchTree& tree)
{
    const int e1 = addSegmentEdge(GeoPoint(0.0, 0.0), GeoPoint(w, 0.0), geometry, tree);
    const int e2 = addSegmentEdge(GeoPoint(w, 0.0), GeoPoint(w, h), geometry, tree);
    const int e3 = addSegmentEdge(GeoPoint(w, h), GeoPoint(0.0, h), geometry, tree);
    const int e4 = addSegmentEdge(GeoPoint(0.0, h), GeoPoint(0.0, 0.0), geometry, tree);
    // This assignment replaces any groups set earlier. The edges run bottom, right, top, left;
    // "metal" lists none and is located by the named point below.
    geometry.groups = {
        {"edge1", 0, {e1}}, {"edge2", 0, {e2}}, {"edge3", 0, {e3}}, {"edge4", 0, {e4}}, {"metal", 1, {}}};
    // Hexagons placed with i and j from 0 up start at s or beyond in both directions, so for
    // positive s this point lies between them and the frame.
    geometry.namedVertices.push_back({"metal", 1, s / 2.0, s / 2.0, 0.0});
}

} // namespace meshing
