// Polygon building of the mesher base class: chains, tracing, containment,
// regions and subdomain names.
#include <cmath>
#include <deque>
#include <map>
#include <unordered_set>

#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>

#include "meshing/geometry/GeometryError.h"
#include "meshing/meshers/MesherBaseclass.h"

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

namespace meshing {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Both node lists are closed, with the first node repeated at the end, so only the first size - 1
// entries are compared. The second list is read from where it holds a[0]: 1,2,3,1 and 3,1,2,3
// match with start 1. A loop listed in reverse does not match, so the test relies on joinChains
// giving its polygons one turning sense.
bool polygonsEqual(const GeometryPolygon& first, const GeometryPolygon& second)
{
    const auto& a = first.nodes;
    const auto& b = second.nodes;
    if (a.size() != b.size() || a.size() < 2) {
        return false;
    }
    const std::size_t n = a.size() - 1;
    std::size_t start = n;
    for (std::size_t i = n; i-- > 0;) {
        if (b[i] == a[0]) {
            start = i;
            break;
        }
    }
    if (start == n) {
        return false;
    }
    for (std::size_t k = 0; k < n; ++k) {
        if (b[(start + k) % n] != a[k]) {
            return false;
        }
    }
    return true;
}

// On a match the argument is not moved from and the earlier copy stays, so the order of first
// discovery is kept.
void appendUnlessPresent(std::vector<GeometryPolygon>& list, GeometryPolygon&& polygon)
{
    for (const auto& existing : list) {
        if (polygonsEqual(polygon, existing)) {
            return;
        }
    }
    list.push_back(std::move(polygon));
}

GeoPolygon polygonFromRing(const GeoRing& ring)
{
    GeoPolygon polygon;
    polygon.outer().assign(ring.begin(), ring.end());
    return polygon;
}

// Unites rings[first] to rings[last], both included, by halving the range so that unions join
// parts of similar size. Seven rings split into 0..3 and 4..6; the first part splits again, the
// second is joined ring by ring. The caller must pass at least one ring, since last would wrap
// around for an empty list.
GeoMultiPolygon uniteRings(const std::vector<const GeoRing*>& rings, std::size_t first, std::size_t last)
{
    GeoMultiPolygon result;
    if (last - first + 1 <= 3) {
        for (std::size_t i = first; i <= last; ++i) {
            GeoMultiPolygon united;
            bg::union_(result, polygonFromRing(*rings[i]), united);
            result = std::move(united);
        }
        return result;
    }
    const std::size_t middle = (first + last) / 2;
    const GeoMultiPolygon left = uniteRings(rings, first, middle);
    const GeoMultiPolygon right = uniteRings(rings, middle + 1, last);
    bg::union_(left, right, result);
    return result;
}

} // namespace

// Splits the drawn edges into chains that run through nodes with exactly two neighbours and stop
// at junctions and dead ends. Each round starts from the highest unvisited edge and grows it at
// both ends, so the tracing later only has to decide at junctions.
std::vector<EdgeChain> MesherBaseclass::buildChains(const NodeEdgeIndex& index) const
{
    std::set<int> unvisited;
    for (std::size_t e = 0; e < geometry_.edges.size(); ++e) {
        if (geometry_.edges[e].nodes.size() >= 2) {
            unvisited.insert(unvisited.end(), static_cast<int>(e));
        }
    }
    std::vector<EdgeChain> chains;
    while (!unvisited.empty()) {
        const int e = *unvisited.rbegin();
        unvisited.erase(e);
        const int u = geometry_.edges[e].nodes[0];
        const int v = geometry_.edges[e].nodes[1];
        std::deque<int> nodes{u, v};
        std::deque<int> edges{e};
        std::unordered_set<int> nodeSet{u, v};
        std::unordered_set<int> edgeSet{e};

        // Walks away from previous, adding to the front or the back of the deques. A single
        // candidate means the path has no choice; none is a dead end and two or more a junction,
        // and both stop the walk.
        auto grow = [&](int previous, int current, bool atFront) {
            std::set<int> candidates = neighbourNodes(current, index);
            candidates.erase(previous);
            while (candidates.size() == 1) {
                const int c = *candidates.begin();
                // A node already in the chain is not stored again, while its edge still is. This
                // is what makes a loop have as many nodes as edges.
                if (nodeSet.insert(c).second) {
                    atFront ? nodes.push_front(c) : nodes.push_back(c);
                }
                const int g = findEdge(c, current, index);
                // Meeting a known edge means the walk has gone right round a loop; without this
                // break it would circle forever.
                if (!edgeSet.insert(g).second) {
                    break;
                }
                atFront ? edges.push_front(g) : edges.push_back(g);
                candidates = neighbourNodes(c, index);
                candidates.erase(current);
                current = c;
            }
        };
        grow(v, u, true);
        // After a full loop in the first direction this call stops at its first edge, which is
        // already in edgeSet.
        grow(u, v, false);

        EdgeChain chain;
        chain.nodes.assign(nodes.begin(), nodes.end());
        chain.edges.assign(edges.begin(), edges.end());
        chain.startNode = chain.nodes.front();
        chain.endNode = chain.nodes.back();
        // An open chain has one node more than it has edges. A triangle drawn on its own gives
        // three of each, as the start node is not repeated at the end.
        chain.closed = chain.nodes.size() == chain.edges.size();
        // Edges picked up while growing must leave the set as well, or the same chain would be
        // built again from them.
        for (int edge : chain.edges) {
            unvisited.erase(edge);
        }
        chains.push_back(std::move(chain));
    }
    return chains;
}

// Picks the unused chain that turns most sharply right, or left, at the open end of the path. Node
// b is that open end and c the node before it, so c to b is the direction of travel.
int MesherBaseclass::chooseNextChain(const std::vector<EdgeChain>& chains, const std::vector<int>& used,
                                     bool rightmost) const
{
    const EdgeChain& r = chains[used.back()];
    int b = r.endNode;
    int c = r.nodes[r.nodes.size() - 2];
    if (used.size() > 1) {
        const EdgeChain& s = chains[used[used.size() - 2]];
        // The last chain may have been entered from either side. If its start node does not touch
        // the chain before it, the path came in through the end node and the start node is the
        // open end.
        if (!(r.startNode == s.startNode || r.startNode == s.endNode)) {
            b = r.startNode;
            c = r.nodes[1];
        }
    }
    const auto& vb = geometry_.vertices[b];
    const auto& vc = geometry_.vertices[c];
    const double theta = std::atan2(vb.y - vc.y, vb.x - vc.x);

    int best = -1;
    double bestKey = 0.0;
    for (std::size_t k = 0; k < chains.size(); ++k) {
        const EdgeChain& candidate = chains[k];
        if (candidate.startNode != b && candidate.endNode != b) {
            continue;
        }
        if (std::find(used.begin(), used.end(), static_cast<int>(k)) != used.end()) {
            continue;
        }
        const int n = candidate.startNode == b ? candidate.nodes[1] : candidate.nodes[candidate.nodes.size() - 2];
        const auto& vn = geometry_.vertices[n];
        // The angle is measured from n back to b, so 0 means doubling back and pi means straight
        // on. Travelling east, a turn south gives pi/2 and a turn north 3 pi/2; the smallest g is
        // therefore the rightmost turn, and 2 pi - g ranks the left turns the same way.
        double g = std::atan2(vb.y - vn.y, vb.x - vn.x) - theta;
        if (g < 0.0) {
            g += kTwoPi;
        }
        const double key = rightmost ? g : kTwoPi - g;
        // The strict comparison lets the lower chain index win a tie, which keeps the result
        // repeatable.
        if (best < 0 || key < bestKey) {
            best = static_cast<int>(k);
            bestKey = key;
        }
    }
    // The path has reached a dead end. tracePolygons uses the result as an index, so -1 must not
    // get back to it.
    if (best < 0) {
        GeometryError(kCannotCompletePolygon).point1(vb.x, vb.y).raise();
    }
    return best;
}

// Strings the used chains into one closed node list. Each chain gives up its last node because the
// next one starts with it, and the first node is added again at the end. Chains 1,2,3 and 1,5,3
// give 1,2, then 3,5 from the reversed second chain, then 1.
GeometryPolygon MesherBaseclass::joinChains(const std::vector<EdgeChain>& chains, const std::vector<int>& used) const
{
    GeometryPolygon polygon;
    const EdgeChain& first = chains[used.front()];
    polygon.nodes = first.nodes;
    if (used.size() > 1) {
        // A single chain is a closed loop whose end node appears nowhere else, so it must keep it.
        polygon.nodes.pop_back();
    }
    polygon.edges = first.edges;
    int f = first.endNode;
    std::vector<int> remaining(used.begin() + 1, used.end());
    while (!remaining.empty()) {
        int pick = -1;
        for (int i = static_cast<int>(remaining.size()) - 1; i >= 0; --i) {
            const EdgeChain& q = chains[remaining[i]];
            if (q.startNode == f || q.endNode == f) {
                pick = i;
                break;
            }
        }
        if (pick < 0) {
            GeometryError(kChainsDoNotJoin).raise();
        }
        const EdgeChain& q = chains[remaining[pick]];
        // The chain ends where the path stands, so it is walked backwards; rend() - 1 leaves out
        // its start node, which becomes the new open end.
        if (q.endNode == f) {
            polygon.edges.insert(polygon.edges.end(), q.edges.rbegin(), q.edges.rend());
            polygon.nodes.insert(polygon.nodes.end(), q.nodes.rbegin(), q.nodes.rend() - 1);
            f = q.startNode;
        } else {
            polygon.edges.insert(polygon.edges.end(), q.edges.begin(), q.edges.end());
            polygon.nodes.insert(polygon.nodes.end(), q.nodes.begin(), q.nodes.end() - 1);
            f = q.endNode;
        }
        remaining.erase(remaining.begin() + pick);
    }
    polygon.nodes.push_back(polygon.nodes.front());

    auto buildRing = [&]() {
        polygon.ring.clear();
        for (int node : polygon.nodes) {
            const auto& v = geometry_.vertices[node];
            polygon.ring.push_back(GeoPoint(v.x, v.y));
        }
    };
    buildRing();
    double area = 0.0;
    for (std::size_t i = 1; i < polygon.ring.size(); ++i) {
        const auto& p = polygon.ring[i];
        const auto& q = polygon.ring[i - 1];
        // The trapezoid sum is positive for a clockwise loop: the unit square gives 1 clockwise
        // and -1 the other way. Negative loops are reversed, so that the same loop found in both
        // directions compares equal in polygonsEqual.
        area += (p.x() - q.x()) * (p.y() + q.y()) / 2.0;
    }
    if (area < 0.0) {
        std::reverse(polygon.nodes.begin(), polygon.nodes.end());
        std::reverse(polygon.edges.begin(), polygon.edges.end());
        buildRing();
    }
    bg::correct(polygon.ring);
    return polygon;
}

// Starts one trace from each chain, so the same loop is usually found several times and
// appendUnlessPresent drops the repeats.
std::vector<GeometryPolygon> MesherBaseclass::tracePolygons(const std::vector<EdgeChain>& chains, bool rightmost) const
{
    std::vector<GeometryPolygon> result;
    for (std::size_t i = 0; i < chains.size(); ++i) {
        std::vector<int> used{static_cast<int>(i)};
        // Counts how often each chain end is touched. The path is closed once all of them stand at
        // two: two chains that both join A and B give A 2 and B 2. Each pass uses up a fresh
        // chain, so the loop ends at the latest with the error in chooseNextChain.
        std::map<int, int> counts;
        ++counts[chains[i].startNode];
        ++counts[chains[i].endNode];
        if (!chains[i].closed) {
            while (true) {
                bool allTwo = true;
                for (const auto& entry : counts) {
                    if (entry.second != 2) {
                        allTwo = false;
                        break;
                    }
                }
                if (allTwo) {
                    break;
                }
                const int next = chooseNextChain(chains, used, rightmost);
                used.push_back(next);
                ++counts[chains[next].startNode];
                ++counts[chains[next].endNode];
            }
        }
        appendUnlessPresent(result, joinChains(chains, used));
    }
    return result;
}

// Fills containers and contained with all levels of nesting, then derives parents and children as
// the direct level only. The entries are positions in this vector, so it must not be reordered or
// shortened afterwards.
void MesherBaseclass::computeContainment(std::vector<GeometryPolygon>& polygons) const
{
    const std::size_t count = polygons.size();
    for (auto& polygon : polygons) {
        polygon.containers.clear();
        polygon.contained.clear();
        polygon.parents.clear();
        polygon.children.clear();
    }
    auto record = [&](std::size_t k, std::size_t i) {
        // Touching boundaries still count as contained, so a polygon sharing an edge with its
        // surrounding one is found.
        if (bg::covered_by(polygons[k].ring, polygons[i].ring)) {
            polygons[k].containers.push_back(static_cast<int>(i));
            polygons[i].contained.push_back(static_cast<int>(k));
        }
    };
    if (count < 100) {
        for (std::size_t k = 0; k < count; ++k) {
            for (std::size_t i = 0; i < count; ++i) {
                if (k != i) {
                    record(k, i);
                }
            }
        }
    } else {
        using Box = bg::model::box<GeoPoint>;
        using Entry = std::pair<Box, std::size_t>;
        std::vector<Entry> boxes;
        boxes.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            boxes.emplace_back(bg::return_envelope<Box>(polygons[i].ring), i);
        }
        bgi::rtree<Entry, bgi::rstar<16, 4>> tree(boxes.begin(), boxes.end());
        for (std::size_t i = 0; i < count; ++i) {
            std::vector<Entry> hits;
            // A ring can only lie in another if its bounding box lies in the other's box, so the
            // tree only narrows the choice and record still makes the exact test.
            tree.query(bgi::covered_by(boxes[i].first), std::back_inserter(hits));
            std::vector<std::size_t> candidates;
            for (const auto& hit : hits) {
                if (hit.second != i) {
                    candidates.push_back(hit.second);
                }
            }
            // The tree returns hits in no fixed order; sorting gives the contained lists the order
            // of the pairwise branch.
            std::sort(candidates.begin(), candidates.end());
            for (std::size_t k : candidates) {
                record(k, i);
            }
        }
        // keep the container lists in ascending order, as the pairwise test gives them
        for (auto& polygon : polygons) {
            std::sort(polygon.containers.begin(), polygon.containers.end());
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::unordered_set<int> inside(polygons[i].contained.begin(), polygons[i].contained.end());
        for (int k : polygons[i].contained) {
            const auto& containersOfK = polygons[k].containers;
            // With A around B around C, the containers of C are A and B. B is itself inside A, so
            // C is not a child of A but only of B.
            const bool indirect =
                std::any_of(containersOfK.begin(), containersOfK.end(), [&](int c) { return inside.count(c) != 0; });
            if (!indirect) {
                polygons[i].children.push_back(k);
                polygons[k].parents.push_back(static_cast<int>(i));
            }
        }
    }
    for (auto& polygon : polygons) {
        polygon.isOuter = polygon.containers.empty();
    }
}

// Subtracts the direct children from each polygon; deeper levels lie within those children
// already. The result can fall into several parts, or be empty if the children cover the polygon.
// Needs the children from computeContainment.
void MesherBaseclass::computeRegions(std::vector<GeometryPolygon>& polygons) const
{
    for (auto& polygon : polygons) {
        polygon.region.clear();
        if (polygon.children.empty()) {
            polygon.region.push_back(polygonFromRing(polygon.ring));
            continue;
        }
        std::vector<const GeoRing*> rings;
        for (int child : polygon.children) {
            rings.push_back(&polygons[child].ring);
        }
        const GeoMultiPolygon united = uniteRings(rings, 0, rings.size() - 1);
        bg::difference(polygonFromRing(polygon.ring), united, polygon.region);
        for (auto& part : polygon.region) {
            bg::correct(part);
        }
    }
}

// Gives each polygon the name of the type 1 point lying in its region. As regions leave out the
// children, a point in an inner polygon does not name the outer one. Points on a boundary are not
// within and name nothing there.
void MesherBaseclass::assignSubdomainNames(std::vector<GeometryPolygon>& polygons) const
{
    for (const auto& named : geometry_.namedVertices) {
        if (named.type != 1) {
            continue;
        }
        const GeoPoint point(named.x, named.y);
        for (auto& polygon : polygons) {
            bool inside = false;
            for (const auto& part : polygon.region) {
                // A closed ring needs three corners and the repeated first point, hence at least
                // four entries.
                if (part.outer().size() >= 4 && bg::within(point, part)) {
                    inside = true;
                    break;
                }
            }
            if (!inside) {
                continue;
            }
            if (polygon.name.empty()) {
                polygon.name = named.name;
                continue;
            }
            // A second point in a region that already has a name is an error; it reports up to
            // three ring points to locate the polygon, with zeros for missing ones, and the name
            // given first.
            GeometryError error(kSecondSubdomainPoint);
            double coords[3][2] = {{0, 0}, {0, 0}, {0, 0}};
            for (std::size_t i = 0; i < 3 && i < polygon.ring.size(); ++i) {
                coords[i][0] = polygon.ring[i].x();
                coords[i][1] = polygon.ring[i].y();
            }
            error.point1(coords[0][0], coords[0][1])
                .point2(coords[1][0], coords[1][1])
                .point3(coords[2][0], coords[2][1])
                .text(polygon.name)
                .raise();
        }
    }
}

// The order is fixed: both traces must be merged before containment stores positions, regions need
// the children, and names need the regions. Right and left turns are both traced because they can
// close different loops through the same junctions.
std::vector<GeometryPolygon> MesherBaseclass::buildPolygons() const
{
    const NodeEdgeIndex index = buildNodeEdgeIndex();
    const std::vector<EdgeChain> chains = buildChains(index);
    std::vector<GeometryPolygon> polygons = tracePolygons(chains, true);
    std::vector<GeometryPolygon> leftmost = tracePolygons(chains, false);
    for (auto& polygon : leftmost) {
        appendUnlessPresent(polygons, std::move(polygon));
    }
    computeContainment(polygons);
    computeRegions(polygons);
    assignSubdomainNames(polygons);
    return polygons;
}

} // namespace meshing
