#pragma once

#include <string>
#include <vector>

#include "meshing/geometry/GeometryTypes.h"

namespace meshing {

// One closed polygon of the edge graph with its containment and region.
struct GeometryPolygon {
    GeoRing ring;           // clockwise, first point repeated at the end
    GeoMultiPolygon region; // ring minus the union of the direct children
    std::vector<int> edges; // edge positions in ring order
    std::vector<int> nodes; // vertex positions, first repeated at the end
    std::vector<int> containers;
    std::vector<int> contained;
    std::vector<int> parents;
    std::vector<int> children;
    bool isOuter = false;
    std::string name;
};

} // namespace meshing
