// Geometry checks of the mesher base class: edge graph and polygons.
#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_set>

#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>

#include "meshing/geometry/EpsilonDifference.h"
#include "meshing/geometry/GeometryError.h"
#include "meshing/meshers/MesherBaseclass.h"

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

namespace meshing {

namespace {

using Segment = bg::model::segment<GeoPoint>;

// Exact comparison is enough for edges that share a vertex, because both copy their coordinates
// from the same entry.
bool samePoint(const GeoPoint& a, const GeoPoint& b) { return a.x() == b.x() && a.y() == b.y(); }

// Crossing of segment v (P to Q) with segment A (R to S); relative position along v.
bool crossing(const Segment& v, const Segment& a, double& position, GeoPoint& where)
{
    const GeoPoint& p = v.first;
    const GeoPoint& q = v.second;
    const GeoPoint& r = a.first;
    const GeoPoint& s = a.second;
    // Edges that merely meet at a common end do not cross. Refusing equal ends of v also keeps len
    // above zero for the divisions below.
    if (samePoint(p, q) || samePoint(r, s) || samePoint(p, r) || samePoint(p, s) || samePoint(q, r) ||
        samePoint(q, s)) {
        return false;
    }
    const double dx0 = q.x() - p.x();
    const double dy0 = q.y() - p.y();
    const double len = std::sqrt(dx0 * dx0 + dy0 * dy0);
    const double dx = dx0 / len;
    const double dy = dy0 / len;
    const double cR = dx * (r.y() - p.y()) - dy * (r.x() - p.x());
    const double cS = dx * (s.y() - p.y()) - dy * (s.x() - p.x());
    // cR and cS are the signed distances of R and S from the line through v. Zero counts as the
    // positive side, so collinear and parallel segments drop out here, and past this test cS - cR
    // cannot be zero.
    if ((cR < 0.0 && cS < 0.0) || (cR >= 0.0 && cS >= 0.0)) {
        return false;
    }
    const double tR = dx * (r.x() - p.x()) + dy * (r.y() - p.y());
    const double tS = dx * (s.x() - p.x()) + dy * (s.y() - p.y());
    // Interpolates between the projections of R and S to the point where the distance is zero. For
    // v from (0,0) to (4,0), R (1,-1) and S (3,1): 3 + (1 - 3) * 1 / 2 = 2, so the position is
    // 0.5.
    const double along = tS + (tR - tS) * cS / (cS - cR);
    if (along < 0.0 || along > len) {
        return false;
    }
    where = GeoPoint(p.x() + along * dx, p.y() + along * dy);
    position = along / len;
    return true;
}

// Position is relative, 0 at the start of the segment and 1 at its end; the tolerance absorbs the
// rounding of the division in crossing.
bool isEnd(double position)
{
    return position == 0.0 || withinEpsilons(position, 0.0, 100.0) || position == 1.0 ||
           withinEpsilons(position, 1.0, 100.0);
}

// Accepts a geometry whose reported failure is a spike, a boundary that runs out and straight
// back. The second call is needed because the first yields only the text, not the failure code.
template <class Geometry>
void requireValid(const Geometry& geometry)
{
    std::string message;
    if (bg::is_valid(geometry, message)) {
        return;
    }
    bg::validity_failure_type failure = bg::no_failure;
    bg::is_valid(geometry, failure);
    if (failure == bg::failure_spikes) {
        return;
    }
    GeometryError(kInvalidPolygon).text(message).raise();
}

} // namespace

// Throws at the first fault found. The passes build on each other: the second guarantees two nodes
// per edge, which the third reads without a check. Node values must be valid positions in the
// vertex list.
void MesherBaseclass::checkEdges()
{
    const auto& vertices = geometry_.vertices;
    const auto& edges = geometry_.edges;
    auto vertexPoint = [&](int index) { return GeoPoint(vertices[index].x, vertices[index].y); };

    // Pass 1: crossings.
    using SegmentEntry = std::pair<Segment, std::size_t>;
    std::vector<SegmentEntry> segments;
    for (const auto& edge : edges) {
        // An edge with another node count cannot form a segment; it is skipped here and reported
        // in pass 2.
        if (edge.nodes.size() == 2) {
            segments.emplace_back(Segment(vertexPoint(edge.nodes[0]), vertexPoint(edge.nodes[1])), segments.size());
        }
    }
    {
        bgi::rtree<SegmentEntry, bgi::rstar<16, 4>> tree(segments.begin(), segments.end());
        std::vector<SegmentEntry> hits;
        for (const auto& v : segments) {
            hits.clear();
            tree.query(bgi::intersects(v.first), std::back_inserter(hits));
            // The tree returns hits in no useful order; sorting by position makes the reported
            // crossing repeatable.
            std::sort(hits.begin(), hits.end(),
                      [](const SegmentEntry& a, const SegmentEntry& b) { return a.second < b.second; });
            for (const auto& a : hits) {
                if (a.second == v.second) {
                    continue;
                }
                double position = 0.0;
                GeoPoint where;
                // A crossing at an end of v is passed over here. The same pair comes up again with
                // the roles swapped, and a vertex resting on an edge is also looked for in pass 3.
                if (crossing(v.first, a.first, position, where) && !isEnd(position)) {
                    GeometryError(kCrossingEdges).point1(where.x(), where.y()).raise();
                }
            }
        }
    }

    // Pass 2: node counts and duplicates.
    std::map<std::pair<int, int>, std::size_t> lastOccurrence;
    for (std::size_t i = 0; i < edges.size(); ++i) {
        const auto& nodes = edges[i].nodes;
        if (nodes.size() == 2) {
            lastOccurrence[std::minmax(nodes[0], nodes[1])] = i;
        }
    }
    for (std::size_t i = 0; i < edges.size(); ++i) {
        const auto& nodes = edges[i].nodes;
        if (nodes.size() != 2) {
            GeometryError(kEdgeNodeCount).raise();
        }
        // The key ignores direction: with (3,7) at position 0 and (7,3) at position 4 the map
        // holds 4, and the check already fails at position 0.
        if (lastOccurrence[std::minmax(nodes[0], nodes[1])] > i) {
            GeometryError(kDuplicateEdges).raise();
        }
    }

    // Pass 3: vertices on edges that do not end at them.
    using PointEntry = std::pair<GeoPoint, int>;
    // All vertices go in, including those no edge uses, so a loose point on an edge is a fault
    // too.
    std::vector<PointEntry> points;
    points.reserve(vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        points.emplace_back(GeoPoint(vertices[i].x, vertices[i].y), static_cast<int>(i));
    }
    bgi::rtree<PointEntry, bgi::rstar<16, 4>> pointTree(points.begin(), points.end());
    std::vector<PointEntry> nearest;
    for (const auto& edge : edges) {
        const int c = edge.nodes[0];
        const int e = edge.nodes[1];
        const Segment segment(vertexPoint(c), vertexPoint(e));
        const double length = bg::length(segment);
        nearest.clear();
        // Three are enough: the edge's own ends take at most two places, which leaves one for the
        // closest other vertex.
        pointTree.query(bgi::nearest(segment, 3), std::back_inserter(nearest));
        std::vector<std::pair<double, int>> ordered;
        for (const auto& candidate : nearest) {
            ordered.emplace_back(bg::distance(candidate.first, segment), candidate.second);
        }
        std::sort(ordered.begin(), ordered.end());
        for (const auto& [distance, index] : ordered) {
            if (index == c || index == e) {
                continue;
            }
            // The limit is relative to the edge: at length 1000 a vertex closer than 0.00001
            // counts as lying on it.
            if (distance / length < 1e-8) {
                GeometryError(kVertexOnEdge)
                    .point1(vertices[index].x, vertices[index].y)
                    .point2(vertices[c].x, vertices[c].y)
                    .point3(vertices[e].x, vertices[e].y)
                    .raise();
            }
        }
    }
}

// Requires exactly one outer polygon, then valid shapes for all polygons, then an outer boundary
// that passes through each node once.
void MesherBaseclass::validatePolygons(const std::vector<GeometryPolygon>& polygons)
{
    const GeometryPolygon* outer = nullptr;
    for (const auto& polygon : polygons) {
        if (polygon.isOuter) {
            if (outer != nullptr) {
                GeometryError(kMultipleOuterPolygons).raise();
            }
            outer = &polygon;
        }
    }
    if (outer == nullptr) {
        GeometryError(kNoOuterPolygon).raise();
    }
    for (const auto& polygon : polygons) {
        requireValid(polygon.ring);
        requireValid(polygon.region);
    }
    const auto& nodes = outer->nodes;
    if (nodes.size() != 1) {
        std::unordered_set<int> seen;
        // The last node repeats the first to close the ring and is left out. In 1, 2, 3, 2, 4, 1
        // the second 2 raises the fault.
        for (std::size_t i = 0; i + 1 < nodes.size(); ++i) {
            if (!seen.insert(nodes[i]).second) {
                GeometryError(kOuterPolygonTouchesItself).raise();
            }
        }
    }
}

} // namespace meshing
