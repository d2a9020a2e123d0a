#pragma once

#include <array>
#include <vector>

#include <Eigen/Core>

#include "fem/EleType.h"

namespace fem {

class Element;

// Largest element (QUAD8) and largest Gauss rule (the 3x3 square rule).
inline constexpr int maxElementNodes = 8;
inline constexpr int maxGaussPoints = 9;

// Per-node values at one point; size = nodes of the element, storage on the stack.
using ShapeValues = Eigen::Matrix<double, Eigen::Dynamic, 1, 0, maxElementNodes, 1>;
// Column i holds (dN_i/dr, dN_i/ds), or the mapped (dN_i/dx, dN_i/dy); lines leave row 1 zero.
using ShapeGradients = Eigen::Matrix<double, 2, Eigen::Dynamic, 0, 2, maxElementNodes>;
// Column i holds the (x, y) of local node i.
using ElementCoordinates = Eigen::Matrix<double, 2, Eigen::Dynamic, 0, 2, maxElementNodes>;

// Shape values and reference gradients of one element type at the points of one Gauss rule,
// tabulated once for the whole run. Weights include the reference cell size, as GaussRules'.
struct ShapeTable {
    EleType type;
    int degree;
    int nodeCount;
    int pointCount;
    std::vector<double> weights;           // [pointCount]
    std::vector<LocalPoint> points;        // [pointCount]
    std::vector<ShapeValues> values;       // [pointCount], each nodeCount long
    std::vector<ShapeGradients> gradients; // [pointCount], each 2 x nodeCount

    // The table for an element type and a Gauss rule degree (the degrees GaussRules accepts;
    // others are refused the same way). Built on first use, thread-safe, never freed.
    static const ShapeTable& get(EleType type, int degree);
};

// Jacobian d(x, y)/d(r, s) at one point, indexed (physical coordinate, reference direction).
inline Eigen::Matrix2d computeJacobian(const ElementCoordinates& x, const ShapeGradients& reference)
{
    return x * reference.transpose();
}

// Physical gradients J^-T * dN/d(r, s) of an area element; returns det J.
inline double mapGradients(const Eigen::Matrix2d& jacobian, const ShapeGradients& reference, ShapeGradients& mapped)
{
    const double det = jacobian(0, 0) * jacobian(1, 1) - jacobian(0, 1) * jacobian(1, 0);
    Eigen::Matrix2d inverseTransposed;
    inverseTransposed << jacobian(1, 1), -jacobian(1, 0), -jacobian(0, 1), jacobian(0, 0);
    mapped.noalias() = (inverseTransposed / det) * reference;
    return det;
}

// Column i set to the (x, y) of local node i of the element.
void gatherCoordinates(const Element& element, ElementCoordinates& x);

// A planar element at the points of one Gauss rule: the tabulated shapes, the Jacobian
// determinants and, on request, the mapped gradients. The storage is the object's own, so that
// rebinding it element after element allocates nothing.
class ElementGeometry {
public:
    void bind(const Element& element, int degree, bool withGradients = true);

    const ShapeTable& shapes() const { return *table; }
    int pointCount() const { return table->pointCount; }
    double weight(int g) const { return table->weights[static_cast<std::size_t>(g)]; }
    // Signed: a clockwise element integrates negatively.
    double determinant(int g) const { return determinants[static_cast<std::size_t>(g)]; }
    // Physical gradients at Gauss point g (column per local node); only after bind with gradients.
    const ShapeGradients& gradients(int g) const { return mapped[static_cast<std::size_t>(g)]; }

private:
    const ShapeTable* table = nullptr;
    ElementCoordinates x;
    std::array<double, maxGaussPoints> determinants{};
    std::array<ShapeGradients, maxGaussPoints> mapped;
};

} // namespace fem
