#pragma once

#include <string>

#include "meshing/geometry/MeshDefinition.h"
#include "meshing/meshers/MesherBaseclass.h"

namespace meshing {

// Meshes the held geometry with Netgen's 2D spline mesher. Netgen runs in a
// child process of its own: the library keeps global state, writes to the
// console and cannot release a 2D mesh or geometry, so the child takes all of
// that with it when it ends.
class NetGenMesher : public MesherBaseclass {
public:
    NetGenMesher() = default;
    ~NetGenMesher() override = default;

    // Writes the Netgen geometry text into geometryText and returns the mesh;
    // an empty mesh when Netgen reports a failure. hmin and hmax are in the
    // length unit of the geometry.
    virtual MeshDefinition generateMesh(std::string& geometryText, double hmin, double hmax);

    // The geometry text alone (what generateMesh writes into geometryText);
    // with refinement active hmin is lowered to the smallest target size.
    std::string buildGeometryText(double& hmin) const;
};

} // namespace meshing
