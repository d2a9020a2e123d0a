/*
 * Linear interpolation on the triangle with corners (0, 0), (1, 0) and (0, 1), whose r and s
 * derivatives are constant. The base class combines them with the node positions, so its Jacobian
 * is the same at every point of the cell. Index checks run before each switch, and a t derivative
 * is refused outright.
 */
#include "fem/EleTri3.h"

#include <sstream>

#include "fem/ErrorReporting.h"

namespace fem {

EleTri3::EleTri3(unsigned coordinateDimension, const std::vector<Node*>& nodes)
    : ElementWithNodes(coordinateDimension, nodes, EleType::TRI3, 2)
{
}

std::ostream& EleTri3::print(std::ostream& out) const
{
    out << "Type of the element: "
        << "TRI3: linear triangular element with three nodes " << '\n';
    return Element::print(out);
}

void EleTri3::checkLocalNode(unsigned localNode) const { checkLocalNodeIndex(localNode, 3u, "TRI3", "three"); }

double EleTri3::getShapeFunction(unsigned localNode, const LocalPoint& point) const
{
    checkLocalNode(localNode);
    const double r = point[0];
    const double s = point[1];
    switch (localNode) {
    // Node 0 takes what r and s leave, so the three sum to 1: at r = 0.2, s = 0.3 they are 0.5,
    // 0.2 and 0.3.
    case 0: return 1.0 - r - s;
    case 1: return r;
    case 2: return s;
    default: return 0.0;
    }
}

double EleTri3::getShapeFunctionDerivativeR(unsigned localNode, const LocalPoint&) const
{
    checkLocalNode(localNode);
    switch (localNode) {
    // Node 0 balances the other two, so the derivatives sum to 0.
    case 0: return -1.0;
    case 1: return 1.0;
    case 2: return 0.0;
    default: return 0.0;
    }
}

double EleTri3::getShapeFunctionDerivativeS(unsigned localNode, const LocalPoint&) const
{
    checkLocalNode(localNode);
    switch (localNode) {
    case 0: return -1.0;
    case 1: return 0.0;
    case 2: return 1.0;
    default: return 0.0;
    }
}

double EleTri3::getShapeFunctionDerivativeT(unsigned, const LocalPoint&) const
{
    std::ostringstream text;
    text << "error: The basis function of the TRI3 element "
         << "has no derivative with respect to t " << std::endl;
    logAndThrowInvalidArgument(text.str());
}

} // namespace fem
