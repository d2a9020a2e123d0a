#pragma once

#include <vector>

namespace fem {

class Element;
class Node;

// An area element with two nodes on a boundary, and the line element there (may be null).
struct BoundaryEdgeMatch {
    Element* boundaryElement = nullptr;
    Element* element = nullptr;
    std::vector<Node*> nodesOnBoundary;
    std::vector<Node*> nodesOffBoundary;
};

} // namespace fem
