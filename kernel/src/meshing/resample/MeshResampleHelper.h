#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace fem {
class Mesh;
}

namespace meshing {

// Carries nodal values from a point cloud onto the nodes of a mesh by inverse
// squared distance weighting of the 3 nearest source points.
class MeshResampleHelper {
public:
    MeshResampleHelper();
    virtual ~MeshResampleHelper();

    // An empty source is refused (std::invalid_argument): no neighbour, no value.
    void buildSearchTree(const std::vector<std::pair<double, double>>& points);
    // One value per target node, stored at the node's own number, which must lie
    // within the node count; sourceValues holds one value per source point.
    void interpolate(const std::vector<double>& sourceValues, std::vector<double>& output,
                     const fem::Mesh& target) const;

private:
    struct Tree;
    std::unique_ptr<Tree> tree_;
    std::size_t sourceCount_ = 0;
};

// (x, y) of every node of the mesh, in node-list order.
std::vector<std::pair<double, double>> collectNodeCoordinates(const fem::Mesh& mesh);

} // namespace meshing
