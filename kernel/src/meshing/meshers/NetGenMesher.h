#pragma once

#include <climits>
#include <string>

#include "meshing/geometry/MeshDefinition.h"
#include "meshing/meshers/MesherBaseclass.h"
#include "meshing/meshers/MesherLimits.h"

namespace meshing {

// How many times Netgen meshes at twice the size and halves every triangle, for a mesh of about
// estimate nodes at hmax: none up to 2e4 nodes, else one to three, the coarse size at most a
// quarter of the shortest geometry edge beyond the first.
int netgenRefinements(double estimate, double hmax, double shortestEdgeLength);

// Meshes the held geometry with Netgen's 2D spline mesher. Netgen runs in the
// mesher helper, a process of its own with a memory and a time limit: the
// library keeps global state, writes to the console and cannot release a 2D
// mesh or geometry, so the helper takes all of that with it when it ends.
class NetGenMesher : public MesherBaseclass {
public:
    NetGenMesher() = default;
    explicit NetGenMesher(const platform::ProcessLimits& limits);
    ~NetGenMesher() override = default;

    // Writes the Netgen geometry text into geometryText and returns the mesh;
    // an empty mesh when Netgen reports a failure. hmin and hmax are in the
    // length unit of the geometry. Refuses, before meshing, a mesh of more
    // than about maxNodes nodes and a geometry beyond 1e9 from the origin, and after meshing
    // a mesh of more than maxNodes nodes; throws when the helper hits a limit, returns a
    // damaged result or is stopped by an interruption (RunInterrupted).
    virtual MeshDefinition generateMesh(std::string& geometryText, double hmin, double hmax, int maxNodes = INT_MAX);

    // The geometry text alone (what generateMesh writes into geometryText);
    // with refinement active hmin is lowered to the smallest target size. An hmax above
    // Netgen's own limit of a domain's mesh size (1000) is given to every domain.
    std::string buildGeometryText(double& hmin, double hmax = 0.0) const;

private:
    platform::ProcessLimits limits_ = defaultMesherLimits();
};

} // namespace meshing
