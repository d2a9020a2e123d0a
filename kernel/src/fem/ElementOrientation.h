#pragma once

namespace fem {

class Element;

// Puts a surface element's nodes in counter-clockwise order in the x-y plane: the list is
// reversed when any corner turns the other way. Elements with fewer than three nodes are kept.
void orientElementCounterClockwise(Element& element);

} // namespace fem
