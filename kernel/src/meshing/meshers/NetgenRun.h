#pragma once

#include <string>

#include "meshing/meshers/NetgenMesh.h"

namespace meshing {

// Meshes the Netgen geometry file in this process. Only the mesher helper
// calls it: the library keeps global state, writes to the console and cannot
// release a 2D mesh or geometry. With refinements > 0 it meshes at sizes 2^refinements times
// larger and halves every triangle that many times (new boundary points on the geometry):
// the same element shapes at a fraction of the meshing time, for large meshes.
NetgenMesh runNetgen(const std::string& geometryFile, double hmin, double hmax, int refinements = 0);

} // namespace meshing
