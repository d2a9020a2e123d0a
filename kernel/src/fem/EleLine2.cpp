/*
 * Maps the reference interval [-1, 1] onto the straight segment between two nodes. The geometry
 * derives from the node distance, so the Jacobians do not depend on the point and the base class's
 * sums over nodes are replaced. Shape functions and their r derivative check the node index first,
 * while asking for an s or t derivative is an error.
 */
#include "fem/EleLine2.h"

#include <cmath>
#include <sstream>

#include "fem/ErrorReporting.h"
#include "fem/Node.h"

namespace fem {

EleLine2::EleLine2(unsigned coordinateDimension, const std::vector<Node*>& nodes)
    : ElementWithNodes(coordinateDimension, nodes, EleType::LINE2, 1)
{
}

double EleLine2::length() const
{
    double squared = 0.0;
    for (unsigned k = 0; k < coordinateDimension; ++k) {
        const double d = nodeArray[1]->getCoordinate(k) - nodeArray[0]->getCoordinate(k);
        squared += d * d;
    }
    return std::sqrt(squared);
}

void EleLine2::computeJacobian2D(Eigen::Matrix2d& jacobian, const LocalPoint&) const
{
    // The reference length 2 maps to the real length, hence the half: a line of length 3 gives
    // 1.5. The unit second diagonal entry makes the 2x2 determinant equal to this factor.
    jacobian << 0.5 * length(), 0.0, 0.0, 1.0;
}

void EleLine2::computeJacobian(Eigen::MatrixXd& jacobian, const LocalPoint&) const
{
    jacobian.resize(1, 1);
    jacobian(0, 0) = 0.5 * length();
}

// Replaces the base quadrature, as a line covers no area. Its extent comes from getHalfLength or
// getMeanEdgeLength.
double EleLine2::computeMeasure() const { return 0.0; }

double EleLine2::computePolygonArea() const { return 0.0; }

void EleLine2::getHalfLength(double& halfLength) const { halfLength = 0.5 * length(); }

void EleLine2::checkLocalNode(unsigned localNode) const { checkLocalNodeIndex(localNode, 2u, "Line2", "two"); }

double EleLine2::getShapeFunction(unsigned localNode, const LocalPoint& point) const
{
    checkLocalNode(localNode);
    const double r = point[0];
    // At r = 0.5 the nodes weigh 0.25 and 0.75; the two sum to 1 for any r.
    return localNode == 0 ? 0.5 * (1.0 - r) : 0.5 * (1.0 + r);
}

double EleLine2::getShapeFunctionDerivativeR(unsigned localNode, const LocalPoint&) const
{
    checkLocalNode(localNode);
    return localNode == 0 ? -0.5 : 0.5;
}

double EleLine2::getShapeFunctionDerivativeS(unsigned, const LocalPoint&) const
{
    std::ostringstream text;
    text << "error: The basis functions of the Line2 element "
         << "has no derivative with respect to s " << std::endl;
    logAndThrowInvalidArgument(text.str());
}

double EleLine2::getShapeFunctionDerivativeT(unsigned, const LocalPoint&) const
{
    std::ostringstream text;
    text << "error: The basis functions of the Line2 element "
         << "has no derivative with respect to t " << std::endl;
    logAndThrowInvalidArgument(text.str());
}

void EleLine2::getShapeFunctionGradient2D(unsigned localNode, const LocalPoint& point, Eigen::Vector2d& gradient) const
{
    // The second entry keeps its old value, so a caller that reads both must set it beforehand.
    gradient[0] = getShapeFunctionDerivativeR(localNode, point);
}

void EleLine2::getShapeFunctionGradient(unsigned localNode, const LocalPoint& point, Eigen::VectorXd& gradient) const
{
    gradient[0] = getShapeFunctionDerivativeR(localNode, point);
}

} // namespace fem
