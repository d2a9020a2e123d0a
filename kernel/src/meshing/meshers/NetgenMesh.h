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

// The mesh as the helper process writes it to the kernel, and back.
std::string encodeNetgenMesh(const NetgenMesh& mesh);
// Throws std::runtime_error on a damaged or truncated text.
NetgenMesh decodeNetgenMesh(const std::string& data);

// Throws std::runtime_error naming the helper unless the mesh holds whole records (2 coordinates
// per point, 3 numbers per segment, 4 per triangle), finite coordinates, and point numbers,
// domain and segment numbers in their ranges.
void checkNetgenMesh(const NetgenMesh& mesh);

} // namespace meshing
