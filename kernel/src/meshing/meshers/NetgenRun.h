#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace meshing {

// What a Netgen run hands back: plain arrays, 1-based point numbers.
struct NetgenMesh {
    int32_t status = 0; // 0 meshed, otherwise Netgen's failure
    std::string failure;
    std::vector<double> points;     // x, y per point
    std::vector<int32_t> segments;  // p1, p2, geometry segment number
    std::vector<int32_t> triangles; // p1, p2, p3, domain number
    int32_t coarsePoints = 0;       // before the uniform refinements
    double meshSeconds = 0.0;       // Netgen's meshing with its optimisation passes
    double refineSeconds = 0.0;     // the uniform refinements
};

// Meshes the Netgen geometry file in this process. Only the mesher helper
// calls it: the library keeps global state, writes to the console and cannot
// release a 2D mesh or geometry. With refinements > 0 it meshes at sizes 2^refinements times
// larger and halves every triangle that many times (new boundary points on the geometry):
// the same element shapes at a fraction of the meshing time, for large meshes.
NetgenMesh runNetgen(const std::string& geometryFile, double hmin, double hmax, int refinements = 0);

std::string encodeNetgenMesh(const NetgenMesh& mesh);
// Throws std::runtime_error on a damaged or truncated text.
NetgenMesh decodeNetgenMesh(const std::string& data);

} // namespace meshing
