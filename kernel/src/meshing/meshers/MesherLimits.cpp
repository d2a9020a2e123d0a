/*
 * Estimates how many nodes a mesh will have and refuses the job before meshing when that exceeds
 * the allowed number, then checks the finished mesh against the same limit. The estimate adds an
 * interior part, from the meshed area and the wanted element sizes, to a boundary part for short
 * drawn edges. Nothing is cached: each area request builds the polygons again, so geometry errors
 * can surface from here too. Default memory and time limits for the meshing process and the number
 * texts for messages are also made here.
 */
#include "meshing/meshers/MesherLimits.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/index/rtree.hpp>

#include "meshing/meshers/MesherBaseclass.h"

namespace meshing {

namespace {

// Three significant digits in the stream's default format, so 250.4 becomes 250 and 1234567
// becomes 1.23e+06.
std::string shortNumber(double value)
{
    std::ostringstream out;
    out.precision(3);
    out << value;
    return out.str();
}

// Adds up the outer polygons only, since the others lie inside them and would be counted twice: an
// outer area of 10 with an inner one of 4 gives 10.
double meshedArea(const MesherBaseclass& mesher)
{
    double area = 0.0;
    for (const auto& polygon : mesher.buildPolygons()) {
        if (polygon.isOuter) {
            area += std::abs(boost::geometry::area(polygon.ring));
        }
    }
    return area;
}

} // namespace

// Half of the physical memory, but at most 16 GiB: a machine with 8 GiB gets 4, one with 64 gets
// 16. If sysconf cannot tell, the cap itself is used.
platform::ProcessLimits defaultMesherLimits()
{
    constexpr std::uint64_t kCap = std::uint64_t{16} << 30;
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    std::uint64_t half = kCap;
    if (pages > 0 && pageSize > 0) {
        // Both factors are widened first, as the product can overflow a 32-bit long.
        half = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize) / 2;
    }
    platform::ProcessLimits limits;
    limits.memoryBytes = std::min(half, kCap);
    limits.time = std::chrono::minutes(10);
    return limits;
}

// Extra nodes caused by drawn edges shorter than hmax. The share falls linearly with length, from
// the full kNodesPerShortEdge near zero to nothing at hmax; an edge of hmax / 4 counts 0.75 of it.
// A node index out of range makes at() throw.
double boundaryNodeCount(const GeometryDefinition& geometry, double hmax)
{
    double count = 0.0;
    for (const auto& edge : geometry.edges) {
        if (edge.nodes.size() != 2) {
            continue;
        }
        const auto& a = geometry.vertices.at(static_cast<std::size_t>(edge.nodes[0]));
        const auto& b = geometry.vertices.at(static_cast<std::size_t>(edge.nodes[1]));
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        if (length < hmax) {
            count += kNodesPerShortEdge * (1.0 - length / hmax);
        }
    }
    return count;
}

namespace {

// Each previous node's share of the area, in proportion to the square of the distance to its
// nearest neighbour: a graded mesh has many nodes where it is fine, each standing for little.
std::vector<double> nodeAreaShares(const std::vector<std::pair<double, double>>& nodes, double area)
{
    namespace bgi = boost::geometry::index;
    using Point = boost::geometry::model::d2::point_xy<double>;
    using Entry = std::pair<Point, std::size_t>;
    std::vector<Entry> entries;
    entries.reserve(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        entries.emplace_back(Point(nodes[i].first, nodes[i].second), i);
    }
    const bgi::rtree<Entry, bgi::rstar<16>> tree(entries.begin(), entries.end());
    std::vector<double> weights(nodes.size(), 0.0);
    double sum = 0.0;
    std::vector<Entry> near;
    for (const auto& entry : entries) {
        near.clear();
        // Two hits are asked for because the node itself is one of them, at distance zero.
        tree.query(bgi::nearest(entry.first, 2), std::back_inserter(near));
        double d = 0.0;
        for (const auto& other : near) {
            if (other.second != entry.second) {
                d = boost::geometry::distance(entry.first, other.first);
            }
        }
        weights[entry.second] = d * d;
        sum += d * d;
    }
    for (double& w : weights) {
        // The shares add up to the area: nodes at 0, 1 and 3 on a line have distances 1, 1 and 2,
        // so an area of 12 splits into 2, 2 and 8. A lone node or only coincident ones give a zero
        // sum and equal shares.
        w = sum > 0.0 ? area * w / sum : area / static_cast<double>(nodes.size());
    }
    return weights;
}

} // namespace

// Without refinement this is nodesPerCell times the number of hmax squares in the area: area 100
// and hmax 2 give 25 cells. In a refinement step each previous node brings its own share of area
// and target size instead.
double interiorNodeCount(const MesherBaseclass& mesher, double hmax, double nodesPerCell, double hmin)
{
    const double area = meshedArea(mesher);
    const auto& refinement = mesher.refinementDefinition();
    const auto& sizes = refinement.targetSizes;
    double interior = nodesPerCell * area / (hmax * hmax);
    if (refinement.refinedStep && !sizes.empty()) {
        const auto& nodes = refinement.nodeCoordinates;
        const std::vector<double> shares =
            nodes.size() == sizes.size() ? nodeAreaShares(nodes, area)
                                         : std::vector<double>(sizes.size(), area / static_cast<double>(sizes.size()));
        double sum = 0.0;
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            double h = sizes[i];
            if (h > 0.0 && std::isfinite(h)) {
                h = std::min(h, hmax);
                // Applied after the upper bound, so hmin wins if it is larger than hmax.
                h = std::max(h, hmin);
                sum += shares[i] / (h * h);
            }
        }
        interior = nodesPerCell * sum;
    }
    return interior;
}

// The number of drawn vertices serves as a lower bound, for a coarse hmax on a detailed drawing.
double estimatedNodeCount(const MesherBaseclass& mesher, double hmax, double nodesPerCell, double hmin)
{
    const GeometryDefinition& geometry = mesher.geometry();
    return std::max(interiorNodeCount(mesher, hmax, nodesPerCell, hmin) + boundaryNodeCount(geometry, hmax),
                    static_cast<double>(geometry.vertices.size()));
}

double checkNodeEstimate(const std::string& mesherName, const MesherBaseclass& mesher, double hmax, int maxNodes,
                         double nodesPerCell, double hmin)
{
    // Written as a negation so that NaN is refused too. It must come first, because the estimate
    // divides by hmax.
    if (!(hmax > 0.0) || !std::isfinite(hmax)) {
        throw std::invalid_argument(mesherName + " mesher: hmax must be a positive number (" + shortNumber(hmax) + ")");
    }
    const double estimate = estimatedNodeCount(mesher, hmax, nodesPerCell, hmin);
    const bool refined = mesher.refinementDefinition().refinedStep;
    // A refinement step's estimate runs above the mesh it gets by up to kRefinedOvershoot; the
    // finished mesh is checked against maxnodes in any case.
    const double margin = refined ? kRefinedOvershoot : 1.0;
    if (estimate > margin * static_cast<double>(maxNodes)) {
        const double boundary = boundaryNodeCount(mesher.geometry(), hmax);
        std::string text = mesherName + " mesher: hmax " + shortNumber(hmax) + " on an area of " +
                           shortNumber(meshedArea(mesher)) + " gives about " + shortNumber(estimate) + " nodes";
        // The short edges are named only when they make up over a tenth of the estimate; below
        // that, hmax and the area explain the number. A positive share also means there is a
        // shortest edge to print.
        if (boundary > 0.1 * estimate) {
            text += " (" + shortNumber(boundary) + " of them around the " + std::to_string(shortEdgeCount(mesher.geometry(), hmax)) +
                    " drawn edges shorter than hmax, the shortest " + shortNumber(shortestEdgeLength(mesher.geometry())) + ")";
        }
        throw std::invalid_argument(text + ", more than maxnodes " + std::to_string(maxNodes) +
                                    "; not meshed: raise hmax or maxnodes");
    }
    return estimate;
}

// Uses the same edges and the same strict comparison as boundaryNodeCount, so the number in a
// message fits the estimate.
std::size_t shortEdgeCount(const GeometryDefinition& geometry, double hmax)
{
    std::size_t count = 0;
    for (const auto& edge : geometry.edges) {
        if (edge.nodes.size() == 2) {
            const auto& a = geometry.vertices.at(static_cast<std::size_t>(edge.nodes[0]));
            const auto& b = geometry.vertices.at(static_cast<std::size_t>(edge.nodes[1]));
            count += std::hypot(b.x - a.x, b.y - a.y) < hmax ? 1 : 0;
        }
    }
    return count;
}

// Returns HUGE_VAL when there is no two-node edge; callers here ask only after finding a short
// one.
double shortestEdgeLength(const GeometryDefinition& geometry)
{
    double shortest = HUGE_VAL;
    for (const auto& edge : geometry.edges) {
        if (edge.nodes.size() == 2) {
            const auto& a = geometry.vertices.at(static_cast<std::size_t>(edge.nodes[0]));
            const auto& b = geometry.vertices.at(static_cast<std::size_t>(edge.nodes[1]));
            shortest = std::min(shortest, std::hypot(b.x - a.x, b.y - a.y));
        }
    }
    return shortest;
}

// Judges the real node count, without the margin that checkNodeEstimate grants to refinement
// steps. Exactly maxNodes is still accepted.
void checkMeshedNodeCount(const std::string& mesherName, const MesherBaseclass& mesher, std::size_t nodes,
                          double hmax, int maxNodes)
{
    // A negative maxNodes is raised to zero before the cast, which would otherwise turn it into a
    // huge limit.
    if (nodes <= static_cast<std::size_t>(std::max(maxNodes, 0))) {
        return;
    }
    std::string text = mesherName + " mesher: the mesh has " + std::to_string(nodes) + " nodes, more than maxnodes " +
                       std::to_string(maxNodes);
    const std::size_t shortEdges = shortEdgeCount(mesher.geometry(), hmax);
    if (shortEdges > 0) {
        text += "; the drawing has " + std::to_string(shortEdges) + " edges shorter than hmax " + shortNumber(hmax) +
                ", the shortest " + shortNumber(shortestEdgeLength(mesher.geometry()));
    }
    throw std::invalid_argument(text + "; not used: raise hmax or maxnodes");
}

// Decimal units, not powers of two: 2500000000 bytes read 2.5 GB and 500000 read 0.5 MB.
std::string byteText(std::uint64_t bytes)
{
    const double mb = static_cast<double>(bytes) / 1e6;
    return mb >= 1000.0 ? shortNumber(mb / 1000.0) + " GB" : shortNumber(mb) + " MB";
}

} // namespace meshing
