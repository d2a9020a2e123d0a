/*
 * Quadratic interpolation on the triangle (0, 0), (1, 0), (0, 1): nodes 0 to 2 are the corners, 3
 * to 5 the side middles. Values and hand-derived slopes share that numbering, and the base class
 * feeds the slopes into its Jacobians. Its outline walks go through boundaryNode instead, which
 * interleaves corners and middles.
 */
#include "fem/EleTri6.h"

#include <sstream>

#include "fem/ErrorReporting.h"

namespace fem {

EleTri6::EleTri6(unsigned coordinateDimension, const std::vector<Node*>& nodes)
    : ElementWithNodes(coordinateDimension, nodes, EleType::TRI6, 2)
{
}

std::ostream& EleTri6::print(std::ostream& out) const
{
    out << "Type of the element: "
        << "TRI6: quadratic triangular element with six nodes " << '\n';
    return Element::print(out);
}

void EleTri6::checkLocalNode(unsigned localNode) const { checkLocalNodeIndex(localNode, 6u, "TRI6", "six"); }

double EleTri6::getShapeFunction(unsigned localNode, const LocalPoint& point) const
{
    checkLocalNode(localNode);
    const double r = point[0];
    const double s = point[1];
    switch (localNode) {
    // Zero on the opposite side r + s = 1 and on the line r + s = 0.5 through nodes 3 and 5,
    // leaving 1 at the origin.
    case 0: return (1.0 - 2.0 * r - 2.0 * s) * (1.0 - r - s);
    case 1: return r * (2.0 * r - 1.0);
    case 2: return s * (2.0 * s - 1.0);
    // The factor 4 brings the peak to 1: node 3 at (0.5, 0) gives 4 * 0.5 * 0.5.
    case 3: return 4.0 * r * (1.0 - r - s);
    case 4: return 4.0 * r * s;
    case 5: return 4.0 * s * (1.0 - r - s);
    default: return 0.0;
    }
}

double EleTri6::getShapeFunctionDerivativeR(unsigned localNode, const LocalPoint& point) const
{
    checkLocalNode(localNode);
    const double r = point[0];
    const double s = point[1];
    switch (localNode) {
    // The function of node 0 depends on r + s alone, so its r and s derivatives are the same
    // expression.
    case 0: return 4.0 * r + 4.0 * s - 3.0;
    case 1: return 4.0 * r - 1.0;
    case 2: return 0.0;
    case 3: return 4.0 * (1.0 - 2.0 * r - s);
    case 4: return 4.0 * s;
    case 5: return -4.0 * s;
    default: return 0.0;
    }
}

double EleTri6::getShapeFunctionDerivativeS(unsigned localNode, const LocalPoint& point) const
{
    checkLocalNode(localNode);
    const double r = point[0];
    const double s = point[1];
    switch (localNode) {
    case 0: return 4.0 * r + 4.0 * s - 3.0;
    case 1: return 0.0;
    case 2: return 4.0 * s - 1.0;
    case 3: return -4.0 * r;
    case 4: return 4.0 * r;
    case 5: return 4.0 * (1.0 - r - 2.0 * s);
    default: return 0.0;
    }
}

double EleTri6::getShapeFunctionDerivativeT(unsigned, const LocalPoint&) const
{
    std::ostringstream text;
    text << "error: The basis function of the TRI6 element "
         << "has no derivative with respect to t " << std::endl;
    logAndThrowInvalidArgument(text.str());
}

unsigned EleTri6::boundaryNode(unsigned k) const
{
    // Corners and mid-side nodes as they follow each other along the boundary.
    static constexpr unsigned order[6] = {0, 3, 1, 4, 2, 5};
    // Node 3 lies between 0 and 1, 4 between 1 and 2, and 5 between 2 and 0, which closes the
    // loop.
    return k < 6 ? order[k] : k;
}

} // namespace fem
