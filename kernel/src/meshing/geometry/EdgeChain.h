#pragma once

#include <vector>

namespace meshing {

// A maximal run of edges through nodes that have exactly two neighbours.
struct EdgeChain {
    int startNode = -1;
    int endNode = -1;
    bool closed = false;
    std::vector<int> nodes;
    std::vector<int> edges;
};

} // namespace meshing
