/*
 * Tabulates shape functions and their reference gradients at the Gauss points, then combines them
 * with node coordinates to give each element its Jacobian determinants and mapped gradients. The
 * first call of ShapeTable::get builds the tables for all supported type and degree pairs; later
 * calls just index them. ElementGeometry::bind fetches the matching table, gathers the coordinates
 * and fills its own fixed-size arrays point by point.
 */
#include "fem/ShapeTable.h"

#include <array>
#include <memory>

#include "fem/EleLine2.h"
#include "fem/EleQuad4.h"
#include "fem/EleQuad8.h"
#include "fem/EleTri3.h"
#include "fem/EleTri6.h"
#include "fem/GaussRules.h"
#include "fem/Node.h"

namespace fem {

namespace {

// Types index the table array directly, so the element types must be numbered 0 to 4.
constexpr int typeCount = 5;
constexpr int maxDegree = 5;

// A throw-away cell of the type: only its shape functions are read, never its nodes.
std::unique_ptr<Element> referenceCell(EleType type)
{
    switch (type) {
    case LINE2: return std::make_unique<EleLine2>(2, std::vector<Node*>(2, nullptr));
    case TRI3: return std::make_unique<EleTri3>(2, std::vector<Node*>(3, nullptr));
    case TRI6: return std::make_unique<EleTri6>(2, std::vector<Node*>(6, nullptr));
    case QUAD4: return std::make_unique<EleQuad4>(2, std::vector<Node*>(4, nullptr));
    case QUAD8: return std::make_unique<EleQuad8>(2, std::vector<Node*>(8, nullptr));
    }
    return nullptr;
}

std::unique_ptr<ShapeTable> build(EleType type, int degree)
{
    // Refuses an unknown type or degree with GaussRules' own messages.
    const std::vector<double>& weights = GaussRules::getWeights(type, degree);
    const GaussRules::PointTable& points = GaussRules::getIntPoints(type, degree);
    // Must follow the rule lookup above, which refuses an unknown type; referenceCell would return
    // null for it and the next use would dereference that.
    const std::unique_ptr<Element> cell = referenceCell(type);
    auto table = std::make_unique<ShapeTable>();
    table->type = type;
    table->degree = degree;
    table->nodeCount = static_cast<int>(cell->getNumberOfShapeFunctions());
    table->pointCount = static_cast<int>(weights.size());
    table->weights = weights;
    table->points = points;
    for (const LocalPoint& p : points) {
        ShapeValues n(table->nodeCount);
        ShapeGradients g(2, table->nodeCount);
        Eigen::Vector2d gi;
        for (int i = 0; i < table->nodeCount; ++i) {
            n[i] = cell->getShapeFunction(static_cast<unsigned>(i), p);
            gi.setZero();
            cell->getShapeFunctionGradient2D(static_cast<unsigned>(i), p, gi);
            // A line has a single local direction, so row 1 is set to zero whatever the cell wrote
            // there.
            if (type == LINE2)
                gi[1] = 0.0;
            g.col(i) = gi;
        }
        table->values.push_back(n);
        table->gradients.push_back(g);
    }
    return table;
}

struct Tables {
    // The extra column lets the degree serve as index; column 0 stays null.
    std::array<std::array<std::unique_ptr<ShapeTable>, maxDegree + 1>, typeCount> byType;
    Tables()
    {
        for (int t = 0; t < typeCount; ++t)
            for (int d = 1; d <= maxDegree; ++d) {
                const auto type = static_cast<EleType>(t);
                // Lines and triangles stop at degree 4.
                if (d == 5 && type != QUAD4 && type != QUAD8)
                    continue;
                byType[t][d] = build(type, d);
            }
    }
};

} // namespace

const ShapeTable& ShapeTable::get(EleType type, int degree)
{
    // Initialised once even when several threads arrive together. If a build throws, the next call
    // starts the construction again.
    static const Tables tables;
    const int t = static_cast<int>(type);
    // The null test matters for pairs within range but without a rule, such as TRI3 with degree 5.
    if (t >= 0 && t < typeCount && degree >= 1 && degree <= maxDegree && tables.byType[t][degree])
        return *tables.byType[t][degree];
    build(type, degree); // throws the rule's message
    return *tables.byType[0][1];
}

void gatherCoordinates(const Element& element, ElementCoordinates& x)
{
    const std::span<Node* const> nodes = element.getNodes();
    x.resize(2, static_cast<Eigen::Index>(nodes.size()));
    for (std::size_t a = 0; a < nodes.size(); ++a) {
        x(0, static_cast<Eigen::Index>(a)) = nodes[a]->getX();
        x(1, static_cast<Eigen::Index>(a)) = nodes[a]->getY();
    }
}

// Meant for area elements: for LINE2 the second Jacobian column is zero, and so is the
// determinant. Without gradients, mapped keeps what an earlier bind left there, so gradients()
// must not be read.
void ElementGeometry::bind(const Element& element, int degree, bool withGradients)
{
    table = &ShapeTable::get(element.getType(), degree);
    gatherCoordinates(element, x);
    for (int g = 0; g < table->pointCount; ++g) {
        const auto i = static_cast<std::size_t>(g);
        const ShapeGradients& reference = table->gradients[i];
        const Eigen::Matrix2d jacobian = computeJacobian(x, reference);
        if (withGradients)
            determinants[i] = mapGradients(jacobian, reference, mapped[i]);
        else
            determinants[i] = jacobian(0, 0) * jacobian(1, 1) - jacobian(0, 1) * jacobian(1, 0);
    }
}

} // namespace fem
