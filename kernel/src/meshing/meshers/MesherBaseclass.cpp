/*
 * Runs the geometry checks in order and answers the edge, group and domain questions that follow
 * from the stored geometry. Nodes, edges and groups are addressed by their position in the vectors
 * of geometry_, not by a stored id, so reordering those vectors changes the results. Node lookups
 * go through a NodeEdgeIndex, which is a snapshot and must be built again once the edges change.
 * subdomainOrdinals numbers the subdomain groups, and polygonDomain uses that map to turn a
 * polygon's name into a domain number.
 */
#include "meshing/meshers/MesherBaseclass.h"

#include <algorithm>
#include <unordered_set>

#include <boost/exception/errinfo_file_name.hpp>
#include <boost/exception/get_error_info.hpp>

#include "core/VANTOException.h"
#include "meshing/geometry/GeometryError.h"

namespace meshing {

void MesherBaseclass::buildGeometry()
{
    try {
        checkEdges();
        const std::vector<GeometryPolygon> polygons = buildPolygons();
        validatePolygons(polygons);
    } catch (VANTOException& e) {
        // A path attached further down is kept. The rethrow passes on the same exception object,
        // so its type and other details survive.
        if (!drawing_.empty() && boost::get_error_info<boost::errinfo_file_name>(e) == nullptr) {
            e << boost::errinfo_file_name(drawing_);
        }
        throw;
    }
}

void MesherBaseclass::setRefinementDefinition(const MeshRefinementDefinition& definition) { refinement_ = definition; }

bool MesherBaseclass::precedesInRing(int b, int a, const GeometryPolygon& polygon) const
{
    const auto& nodes = polygon.nodes;
    const int n = static_cast<int>(nodes.size());
    int pa = -1;
    int pb = -1;
    for (int i = 0; i <= n - 2; ++i) {
        if (pa < 0 && nodes[i] == a) {
            pa = i;
        }
        if (pb < 0 && nodes[i] == b) {
            pb = i;
        }
    }
    // The first and last distinct positions are neighbours across the closing point, where pa < pb
    // would give the wrong direction. In the ring 5, 7, 9, 5 the step from 9 to 5 has pa = 2 and
    // pb = 0 and yields true; 5 to 9 yields false.
    if (pa == 0 && pb == n - 2) {
        return false;
    }
    if (pb == 0 && pa == n - 2) {
        return true;
    }
    return pa < pb;
}

int MesherBaseclass::findGroupOfEdge(int edge) const
{
    // Searched from the back, so an edge listed in several groups belongs to the last of them.
    for (int g = static_cast<int>(geometry_.groups.size()) - 1; g >= 0; --g) {
        const auto& edges = geometry_.groups[g].edges;
        if (std::find(edges.begin(), edges.end(), edge) != edges.end()) {
            return g;
        }
    }
    return -1;
}

std::set<int> MesherBaseclass::groupsAtNode(int node) const
{
    std::set<int> result;
    for (std::size_t e = 0; e < geometry_.edges.size(); ++e) {
        const auto& nodes = geometry_.edges[e].nodes;
        const bool atNode = (nodes.size() > 0 && nodes[0] == node) || (nodes.size() > 1 && nodes[1] == node);
        if (!atNode) {
            continue;
        }
        const int group = findGroupOfEdge(static_cast<int>(e));
        if (group >= 0) {
            result.insert(group);
        }
    }
    return result;
}

// Picks one edge per polygon, in polygon order, that tells it apart: for an outer polygon the
// first edge no named inner polygon uses, for an inner one the first edge no outer polygon uses.
// Unnamed inner polygons exclude nothing.
std::vector<int> MesherBaseclass::findUniqueEdges(const std::vector<GeometryPolygon>& polygons) const
{
    std::unordered_set<int> outerEdges;
    std::unordered_set<int> namedEdges;
    for (const auto& polygon : polygons) {
        if (polygon.isOuter) {
            outerEdges.insert(polygon.edges.begin(), polygon.edges.end());
        } else if (!polygon.name.empty()) {
            namedEdges.insert(polygon.edges.begin(), polygon.edges.end());
        }
    }
    std::vector<int> result;
    result.reserve(polygons.size());
    for (const auto& polygon : polygons) {
        const auto& excluded = polygon.isOuter ? namedEdges : outerEdges;
        const auto it = std::find_if(polygon.edges.begin(), polygon.edges.end(),
                                     [&](int edge) { return excluded.count(edge) == 0; });
        if (it == polygon.edges.end()) {
            GeometryError(polygon.isOuter ? kNoUniqueOuterEdge : kNoUniqueInnerEdge).raise();
        }
        result.push_back(*it);
    }
    return result;
}

// Edges with fewer than two nodes are left out, which lets neighbourNodes and findEdge read
// nodes[0] and nodes[1] unchecked. A loop edge is entered once.
MesherBaseclass::NodeEdgeIndex MesherBaseclass::buildNodeEdgeIndex() const
{
    NodeEdgeIndex index;
    for (std::size_t e = 0; e < geometry_.edges.size(); ++e) {
        const auto& nodes = geometry_.edges[e].nodes;
        if (nodes.size() < 2) {
            continue;
        }
        index[nodes[0]].push_back(static_cast<int>(e));
        if (nodes[1] != nodes[0]) {
            index[nodes[1]].push_back(static_cast<int>(e));
        }
    }
    return index;
}

std::set<int> MesherBaseclass::neighbourNodes(int node, const NodeEdgeIndex& index) const
{
    std::set<int> result;
    const auto it = index.find(node);
    if (it == index.end()) {
        return result;
    }
    for (int e : it->second) {
        const auto& nodes = geometry_.edges[e].nodes;
        result.insert(nodes[0] == node ? nodes[1] : nodes[0]);
    }
    return result;
}

int MesherBaseclass::findEdge(int a, int b, const NodeEdgeIndex& index) const
{
    const auto it = index.find(a);
    if (it == index.end()) {
        return -1;
    }
    for (int e : it->second) {
        const auto& nodes = geometry_.edges[e].nodes;
        if ((nodes[0] == a && nodes[1] == b) || (nodes[0] == b && nodes[1] == a)) {
            return e;
        }
    }
    return -1;
}

std::map<std::string, int> MesherBaseclass::subdomainOrdinals() const
{
    std::map<std::string, int> ordinals;
    int next = 0;
    for (const auto& group : geometry_.groups) {
        if (group.type == 1) {
            // The counter also advances for a repeated name: groups A, B, A give B = 1 and A = 2,
            // so 0 stays unused.
            ordinals[group.name] = next++;
        }
    }
    return ordinals;
}

int MesherBaseclass::polygonDomain(const GeometryPolygon& polygon, const std::map<std::string, int>& ordinals)
{
    if (polygon.name.empty()) {
        return 1;
    }
    // A marker name without its group must not take another group's material.
    const auto it = ordinals.find(polygon.name);
    return it == ordinals.end() ? 1 : it->second + 2;
}

} // namespace meshing
