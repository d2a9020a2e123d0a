#pragma once

#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <boost/filesystem/path.hpp>

#include "fem/MeshRefinementDefinition.h"
#include "meshing/geometry/EdgeChain.h"
#include "meshing/geometry/GeometryDefinition.h"
#include "meshing/geometry/GeometryPolygon.h"

namespace meshing {

// Common base of the meshers: holds the geometry to be meshed and a copy of
// the refinement state, and supplies the shared geometry front end.
class MesherBaseclass {
public:
    // node position -> positions of the edges that have it as first or second node
    using NodeEdgeIndex = std::unordered_map<int, std::vector<int>>;

    MesherBaseclass() = default;
    virtual ~MesherBaseclass() = default;

    // Replaces the geometry with the drawing in the DXF file at path. A fault carries the path
    // (boost::errinfo_file_name).
    virtual void importDxf(const boost::filesystem::path& path);
    // Checks the edges, builds and validates the polygons; changes nothing. A fault carries the
    // path of the drawing read last, if any.
    virtual void buildGeometry();
    virtual void checkEdges();
    virtual void validatePolygons(const std::vector<GeometryPolygon>& polygons);
    virtual void setRefinementDefinition(const MeshRefinementDefinition& definition);

    std::vector<GeometryPolygon> buildPolygons() const;

    // True when, in the polygon's ring, the step from a to b runs in the
    // ring's own direction.
    bool precedesInRing(int b, int a, const GeometryPolygon& polygon) const;
    int findGroupOfEdge(int edge) const;
    std::set<int> groupsAtNode(int node) const;
    std::vector<int> findUniqueEdges(const std::vector<GeometryPolygon>& polygons) const;

    // Subdomain-group name -> ordinal: subdomain groups numbered in group order,
    // a repeated name keeping its last number.
    std::map<std::string, int> subdomainOrdinals() const;
    // Mesher domain number of a polygon: ordinal + 2 for a name some subdomain
    // group bears; 1, the unnamed domain ("none"), for no name or any other name.
    static int polygonDomain(const GeometryPolygon& polygon, const std::map<std::string, int>& ordinals);

    std::set<int> neighbourNodes(int node, const NodeEdgeIndex& index) const;
    int findEdge(int a, int b, const NodeEdgeIndex& index) const;

    GeometryDefinition& geometry() { return geometry_; }
    const GeometryDefinition& geometry() const { return geometry_; }
    void setGeometry(const GeometryDefinition& geometry) { geometry_ = geometry; }
    const MeshRefinementDefinition& refinementDefinition() const { return refinement_; }
    MeshRefinementDefinition& refinementDefinition() { return refinement_; }

protected:
    GeometryDefinition geometry_;
    MeshRefinementDefinition refinement_;
    std::string drawing_; // the DXF file the geometry was read from, if any

private:
    void readDxf(const boost::filesystem::path& path);
    NodeEdgeIndex buildNodeEdgeIndex() const;
    std::vector<EdgeChain> buildChains(const NodeEdgeIndex& index) const;
    std::vector<GeometryPolygon> tracePolygons(const std::vector<EdgeChain>& chains, bool rightmost) const;
    int chooseNextChain(const std::vector<EdgeChain>& chains, const std::vector<int>& used, bool rightmost) const;
    GeometryPolygon joinChains(const std::vector<EdgeChain>& chains, const std::vector<int>& used) const;
    void computeContainment(std::vector<GeometryPolygon>& polygons) const;
    void computeRegions(std::vector<GeometryPolygon>& polygons) const;
    void assignSubdomainNames(std::vector<GeometryPolygon>& polygons) const;
};

} // namespace meshing
