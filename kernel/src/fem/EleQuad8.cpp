/*
 * Quadratic interpolation on the square with r and s in [-1, 1], with nodes 0 to 3 at the corners
 * and 4 to 7 at the middles of the sides. The derivative methods hold the shape functions
 * differentiated by hand, so a change to one formula needs the matching change in both. Area and
 * edge sums in the base class visit the nodes through boundaryNode, because the local numbering
 * does not follow the outline.
 */
#include "fem/EleQuad8.h"

#include <sstream>

#include "fem/ErrorReporting.h"

namespace fem {

EleQuad8::EleQuad8(unsigned coordinateDimension, const std::vector<Node*>& nodes)
    : ElementWithNodes(coordinateDimension, nodes, EleType::QUAD8, 2)
{
}

std::ostream& EleQuad8::print(std::ostream& out) const
{
    out << "Type of the element: "
        << "Quad8: quadratic quadrilateral element with eight nodes " << '\n';
    return Element::print(out);
}

void EleQuad8::checkLocalNode(unsigned localNode) const { checkLocalNodeIndex(localNode, 8u, "Quad8", "eight"); }

double EleQuad8::getShapeFunction(unsigned localNode, const LocalPoint& point) const
{
    checkLocalNode(localNode);
    const double r = point[0];
    const double s = point[1];
    switch (localNode) {
    // The third factor of a corner function vanishes at the two neighbouring mid-side nodes: for
    // node 0, 1 + r + s is 0 at (0, -1) and at (-1, 0).
    case 0: return -(1.0 - r) * (1.0 - s) * (1.0 + r + s) / 4.0;
    case 1: return (1.0 + r) * (1.0 - s) * (r - s - 1.0) / 4.0;
    case 2: return (1.0 + r) * (1.0 + s) * (r + s - 1.0) / 4.0;
    case 3: return -(1.0 - r) * (1.0 + s) * (r - s + 1.0) / 4.0;
    // Node 4 sits at (0, -1), where this gives 1 * 2 / 2 = 1; it is 0 along the other three sides.
    case 4: return (1.0 - r * r) * (1.0 - s) / 2.0;
    case 5: return (1.0 + r) * (1.0 - s * s) / 2.0;
    case 6: return (1.0 - r * r) * (1.0 + s) / 2.0;
    case 7: return (1.0 - r) * (1.0 - s * s) / 2.0;
    default: return 0.0;
    }
}

double EleQuad8::getShapeFunctionDerivativeR(unsigned localNode, const LocalPoint& point) const
{
    checkLocalNode(localNode);
    const double r = point[0];
    const double s = point[1];
    switch (localNode) {
    // The product rule collapses to two factors; at node 0 itself, r = s = -1, it gives 2 * -3 / 4
    // = -1.5.
    case 0: return (1.0 - s) * (2.0 * r + s) / 4.0;
    case 1: return (1.0 - s) * (2.0 * r - s) / 4.0;
    case 2: return (1.0 + s) * (2.0 * r + s) / 4.0;
    case 3: return (1.0 + s) * (2.0 * r - s) / 4.0;
    case 4: return -r * (1.0 - s);
    case 5: return (1.0 - s * s) / 2.0;
    case 6: return -r * (1.0 + s);
    case 7: return -(1.0 - s * s) / 2.0;
    default: return 0.0;
    }
}

double EleQuad8::getShapeFunctionDerivativeS(unsigned localNode, const LocalPoint& point) const
{
    checkLocalNode(localNode);
    const double r = point[0];
    const double s = point[1];
    switch (localNode) {
    case 0: return (1.0 - r) * (2.0 * s + r) / 4.0;
    case 1: return (1.0 + r) * (2.0 * s - r) / 4.0;
    case 2: return (1.0 + r) * (2.0 * s + r) / 4.0;
    case 3: return (1.0 - r) * (2.0 * s - r) / 4.0;
    case 4: return -(1.0 - r * r) / 2.0;
    case 5: return -(1.0 + r) * s;
    case 6: return (1.0 - r * r) / 2.0;
    case 7: return -(1.0 - r) * s;
    default: return 0.0;
    }
}

double EleQuad8::getShapeFunctionDerivativeT(unsigned, const LocalPoint&) const
{
    std::ostringstream text;
    text << "error: The basis function of the Quad8 element "
         << "has no derivative with respect to t " << std::endl;
    logAndThrowInvalidArgument(text.str());
}

unsigned EleQuad8::boundaryNode(unsigned k) const
{
    // Corners and mid-side nodes as they follow each other along the boundary.
    static constexpr unsigned order[8] = {0, 4, 1, 5, 2, 6, 3, 7};
    // Step 1 gives node 4, between corners 0 and 1. Walking in plain local order would jump from
    // corner 3 across the cell to node 4 and spoil the area.
    return k < 8 ? order[k] : k;
}

} // namespace fem
