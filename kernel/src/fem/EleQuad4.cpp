/*
 * Bilinear interpolation on the square with r and s in [-1, 1], corners numbered counter-clockwise
 * from (-1, -1). The base class turns the derivatives into gradients, Jacobians and measure, so
 * the switches have to keep the same node order. Each r or s evaluation refuses a bad node index
 * before its switch.
 */
#include "fem/EleQuad4.h"

#include <sstream>

#include "fem/ErrorReporting.h"

namespace fem {

EleQuad4::EleQuad4(unsigned coordinateDimension, const std::vector<Node*>& nodes)
    : ElementWithNodes(coordinateDimension, nodes, EleType::QUAD4, 2)
{
}

std::ostream& EleQuad4::print(std::ostream& out) const
{
    out << "Type of the element: "
        << "Quad4: linear quadrilateral element with four nodes " << '\n';
    return Element::print(out);
}

void EleQuad4::checkLocalNode(unsigned localNode) const { checkLocalNodeIndex(localNode, 4u, "Quad4", "four"); }

double EleQuad4::getShapeFunction(unsigned localNode, const LocalPoint& point) const
{
    checkLocalNode(localNode);
    const double r = point[0];
    const double s = point[1];
    switch (localNode) {
    // Each product is 1 at its own corner and 0 at the other three, and the four sum to 1. At r =
    // 0.5, s = 0 they give 0.125, 0.375, 0.375 and 0.125.
    case 0: return (1.0 - r) * (1.0 - s) / 4.0;
    case 1: return (1.0 + r) * (1.0 - s) / 4.0;
    case 2: return (1.0 + r) * (1.0 + s) / 4.0;
    case 3: return (1.0 - r) * (1.0 + s) / 4.0;
    default: return 0.0;
    }
}

double EleQuad4::getShapeFunctionDerivativeR(unsigned localNode, const LocalPoint& point) const
{
    checkLocalNode(localNode);
    const double s = point[1];
    switch (localNode) {
    // The slope along r depends on s only, and the four values cancel to 0, so a uniform field has
    // no gradient.
    case 0: return -(1.0 - s) / 4.0;
    case 1: return (1.0 - s) / 4.0;
    case 2: return (1.0 + s) / 4.0;
    case 3: return -(1.0 + s) / 4.0;
    default: return 0.0;
    }
}

double EleQuad4::getShapeFunctionDerivativeS(unsigned localNode, const LocalPoint& point) const
{
    checkLocalNode(localNode);
    const double r = point[0];
    switch (localNode) {
    case 0: return -(1.0 - r) / 4.0;
    case 1: return -(1.0 + r) / 4.0;
    case 2: return (1.0 + r) / 4.0;
    case 3: return (1.0 - r) / 4.0;
    default: return 0.0;
    }
}

double EleQuad4::getShapeFunctionDerivativeT(unsigned, const LocalPoint&) const
{
    std::ostringstream text;
    text << "error: The basis function of the Quad4 element "
         << "has no derivative with respect to t " << std::endl;
    logAndThrowInvalidArgument(text.str());
}

} // namespace fem
