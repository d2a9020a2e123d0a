/*
 * Turns the shape functions of a concrete element into geometry: Jacobians, determinants, measure,
 * outline area and edge length. Control runs from these base methods into the virtual derivative
 * and boundaryNode overrides, so a new element type needs little more than its formulas. Node
 * positions are read at each call and no geometric result is kept. attachNodes has to run before
 * any of these methods can see a node.
 */
#include "fem/Element.h"

#include <cmath>
#include <sstream>

#include <Eigen/LU>

#include "fem/ErrorReporting.h"
#include "fem/GaussRules.h"
#include "fem/Node.h"

namespace fem {

Element::Element(unsigned coordinateDimension, EleType type, unsigned referenceDimension)
    : type(type), referenceDimension(static_cast<std::uint8_t>(referenceDimension)),
      coordinateDimension(static_cast<std::uint8_t>(coordinateDimension))
{
}

void Element::attachNodes(Node** array, std::size_t count)
{
    // Points into the derived object's own array, so a copied element would still refer to the
    // source's storage; copying is deleted. The count is kept in 8 bits and must not exceed 255.
    nodeArray = array;
    nodeCount = static_cast<std::uint8_t>(count);
}

Element::~Element() = default;

std::ostream& Element::print(std::ostream& out) const
{
    const std::span<Node* const> nodes = getNodes();
    out << "Number of nodes " << nodes.size() << ": " << '\n';
    out << "Global node indices: ";
    for (const Node* node : nodes)
        out << static_cast<unsigned>(node->getIndex()) << " ";
    out << '\n';
    return out;
}

void Element::computeJacobian2D(Eigen::Matrix2d& jacobian, const LocalPoint& point) const
{
    const std::span<Node* const> nodes = getNodes();
    jacobian.setZero();
    Eigen::Vector2d g;
    for (unsigned i = 0; i < nodes.size(); ++i) {
        // Virtual call for the slopes of node i. Each node then adds its position times those
        // slopes: column 0 collects the r direction, column 1 the s direction.
        getShapeFunctionGradient2D(i, point, g);
        for (unsigned j = 0; j < 2; ++j) {
            const double x = nodes[i]->getCoordinate(j);
            jacobian(j, 0) += g[0] * x;
            jacobian(j, 1) += g[1] * x;
        }
    }
}

void Element::computeJacobian(Eigen::MatrixXd& jacobian, const LocalPoint& point) const
{
    const std::span<Node* const> nodes = getNodes();
    // Resizes only a matrix of another size; the gradient stays on the stack.
    const unsigned d = coordinateDimension;
    jacobian.setZero(d, d);
    // Two entries are enough only while d is at most 2.
    Eigen::Vector2d g;
    for (unsigned i = 0; i < nodes.size(); ++i) {
        getShapeFunctionGradient2D(i, point, g);
        for (unsigned j = 0; j < d; ++j) {
            const double x = nodes[i]->getCoordinate(j);
            for (unsigned k = 0; k < d; ++k)
                jacobian(j, k) += x * g[k];
        }
    }
}

double Element::computeJacobianDeterminant(const LocalPoint& point) const
{
    if (coordinateDimension == 2) {
        Eigen::Matrix2d j;
        computeJacobian2D(j, point);
        // The sign is kept: a planar cell whose nodes run clockwise gives a negative value.
        return j(0, 0) * j(1, 1) - j(0, 1) * j(1, 0);
    }
    return computeJacobianDeterminantLU(point);
}

double Element::computeJacobianDeterminantLU(const LocalPoint& point) const
{
    // Planar cells, and lines whose 2x2 form carries a unit second direction: no heap matrix.
    if (coordinateDimension == 2 || referenceDimension == 1) {
        Eigen::Matrix2d j;
        computeJacobian2D(j, point);
        return j.partialPivLu().determinant();
    }
    Eigen::MatrixXd j;
    computeJacobian(j, point);
    // A coordinate dimension of zero gives an empty matrix; the factor 1 then leaves a quadrature
    // weight unchanged.
    if (j.size() == 0)
        return 1.0;
    return j.partialPivLu().determinant();
}

double Element::computeMeasure() const
{
    const std::vector<double>& weights = GaussRules::getWeights(type, 1);
    const GaussRules::PointTable& points = GaussRules::getIntPoints(type, 1);
    double measure = 0.0;
    for (std::size_t q = 0; q < weights.size(); ++q) {
        if (coordinateDimension == 2) {
            Eigen::Matrix2d j;
            computeJacobian2D(j, points[q]);
            // Weight times local area scale. A four-node rectangle of 4 by 2 has determinant 2 * 1
            // = 2 at every point, so weights summing to the reference area 4 give 8.
            measure += weights[q] * (j(0, 0) * j(1, 1) - j(0, 1) * j(1, 0));
        } else {
            measure += weights[q] * computeJacobianDeterminantLU(points[q]);
        }
    }
    return measure;
}

double Element::computePolygonArea() const
{
    const std::span<Node* const> nodes = getNodes();
    if (coordinateDimension != 2)
        return 0.0;
    const unsigned n = static_cast<unsigned>(nodes.size());
    if (n == 0)
        return 0.0;
    double sum = 0.0;
    // Starting from the last outline node closes the polygon without a special case.
    const Node* prev = nodes[boundaryNode(n - 1)];
    for (unsigned k = 0; k < n; ++k) {
        const Node* node = nodes[boundaryNode(k)];
        // Sides are straight chords between successive outline nodes. For the unit square walked
        // counter-clockwise only the side from (1, 0) to (1, 1) contributes, (0 - 1) * (1 + 1) =
        // -2, and the factor -0.5 makes that +1. Walked clockwise, the result is -1.
        sum += (prev->getY() - node->getY()) * (node->getX() + prev->getX());
        prev = node;
    }
    return -0.5 * sum;
}

double Element::getMeanEdgeLength() const
{
    const std::span<Node* const> nodes = getNodes();
    const int n = static_cast<int>(nodes.size());
    if (n == 0)
        return 0.0;
    double total = 0.0;
    for (int i = 0; i < n; ++i) {
        const Node* a = nodes[boundaryNode(i)];
        // The remainder leads from the last node back to the first. Mid-side nodes count as edge
        // ends, so a unit square with eight evenly placed nodes has a mean of 0.5, not 1.
        const Node* b = nodes[boundaryNode((i + 1) % n)];
        double squared = 0.0;
        for (unsigned k = 0; k < coordinateDimension; ++k) {
            const double d = b->getCoordinate(k) - a->getCoordinate(k);
            squared += d * d;
        }
        total += std::sqrt(squared);
    }
    // A two-node line walks there and back: its mean is its length.
    return total / static_cast<double>(n);
}

void invertJacobian2x2(const Eigen::Matrix2d& jacobian, Eigen::Matrix2d& inverse, double& determinant)
{
    determinant = jacobian(0, 0) * jacobian(1, 1) - jacobian(0, 1) * jacobian(1, 0);
    // The bound is absolute, so cell size matters as well as shape: a square cell with edge 1e-6
    // has diagonal entries 5e-7 and determinant 2.5e-13, and takes the LU path.
    if (std::abs(determinant) > 1e-12) {
        const double f = 1.0 / determinant;
        // Entries are written while the Jacobian is still being read, so inverse must be a
        // different matrix from jacobian.
        inverse << f * jacobian(1, 1), -f * jacobian(0, 1), -f * jacobian(1, 0), f * jacobian(0, 0);
        return;
    }
    // Partial pivoting does not test for singularity, so callers have to judge the inverse by the
    // returned determinant.
    inverse = jacobian.partialPivLu().solve(Eigen::Matrix2d::Identity());
    determinant = jacobian(0, 0) * jacobian(1, 1) - jacobian(0, 1) * jacobian(1, 0);
}

void Element::getShapeFunctionGradient2D(unsigned localNode, const LocalPoint& point, Eigen::Vector2d& gradient) const
{
    gradient[0] = getShapeFunctionDerivativeR(localNode, point);
    gradient[1] = getShapeFunctionDerivativeS(localNode, point);
}

void Element::getShapeFunctionGradient(unsigned localNode, const LocalPoint& point, Eigen::VectorXd& gradient) const
{
    gradient[0] = getShapeFunctionDerivativeR(localNode, point);
    gradient[1] = getShapeFunctionDerivativeS(localNode, point);
}

void Element::checkLocalNodeIndex(unsigned localNode, unsigned count, const char* elementName, const char* countWord)
{
    // The index is unsigned, so a negative number converted by a caller arrives as a huge value
    // and is refused too.
    if (localNode < count)
        return;
    std::ostringstream text;
    text << "error: " << elementName << " element has only " << countWord << " nodes! "
         << "The current localNodeIndex = " << localNode << " ." << std::endl;
    logAndThrowInvalidArgument(text.str());
}

} // namespace fem
