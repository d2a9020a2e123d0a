/*
 * Turns a clockwise surface element round by testing the turn at its corners and reversing its
 * node list in place.
 */
#include "fem/ElementOrientation.h"

#include <algorithm>
#include <cstddef>

#include "fem/Element.h"
#include "fem/Node.h"

namespace fem {

void orientElementCounterClockwise(Element& element)
{
    const std::span<Node*> nodes = element.getNodes();
    const std::size_t n = nodes.size();
    if (n < 3)
        return;
    bool clockwiseCorner = false;
    // The modulo closes the ring, so with three nodes corner 0 looks at nodes 2 and 1. Collinear
    // corners give zero and do not count as clockwise.
    for (std::size_t i = 0; i < n && !clockwiseCorner; ++i) {
        const Node& previous = *nodes[(i + n - 1) % n];
        const Node& current = *nodes[i];
        const Node& next = *nodes[(i + 1) % n];
        const double bx = previous.getX() - current.getX();
        const double by = previous.getY() - current.getY();
        const double ax = next.getX() - current.getX();
        const double ay = next.getY() - current.getY();
        // z of b x a is positive where the turn from next to previous is clockwise.
        clockwiseCorner = bx * ay - ax * by > 0.0;
    }
    if (clockwiseCorner)
        std::reverse(nodes.begin(), nodes.end());
}

} // namespace fem
