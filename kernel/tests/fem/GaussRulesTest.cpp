/*
 * Verifies the numerical integration layer from the stored tables up to real elements: weights and
 * points per element type and degree, the precomputed shape tables, and ElementGeometry. The rule
 * tests compare table sizes, stored digits and exact integrals of monomials, and pin the wording
 * of the errors for rejected input. The last two tests work on distorted cells with a linear field
 * whose gradient (3, -2) must come back at each Gauss point. Tolerances differ because some tables
 * hold fewer digits than a double.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numeric>
#include <stdexcept>
#include <string>

#include "../support/MessageOf.h"
#include "../support/TestLog.h"
#include "fem/GaussRules.h"
#include "fem/GaussRules2D.h"
#include "fem/EleQuad4.h"
#include "fem/EleQuad8.h"
#include "fem/EleTri3.h"
#include "fem/EleTri6.h"
#include "fem/Node.h"
#include "fem/ShapeTable.h"

namespace {

using fem::EleType;
using fem::GaussRules;
using fem::GaussRules2D;

// One expected rule: the number of points for a type and degree, and the sum of the weights, which
// equals the size of the reference cell: 2 for the line from -1 to 1, 0.5 for the unit triangle, 4
// for the square.
struct RuleCase {
    EleType type;
    int degree;
    std::size_t points;
    double weightSum;
};

TEST(GaussRules, EverySupportedRuleHasMatchingTablesAndCellSize)
{
    const RuleCase cases[] = {
        {EleType::LINE2, 1, 1, 2.0}, {EleType::LINE2, 2, 2, 2.0}, {EleType::LINE2, 3, 3, 2.0},
        {EleType::LINE2, 4, 4, 2.0}, {EleType::TRI3, 1, 1, 0.5},  {EleType::TRI3, 2, 3, 0.5},
        {EleType::TRI3, 3, 6, 0.5},  {EleType::TRI6, 4, 6, 0.5},  {EleType::QUAD4, 1, 1, 4.0},
        {EleType::QUAD4, 2, 4, 4.0}, {EleType::QUAD8, 3, 4, 4.0}, {EleType::QUAD4, 4, 9, 4.0},
        {EleType::QUAD8, 5, 9, 4.0},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.degree));
        const auto& w = GaussRules::getWeights(c.type, c.degree);
        const auto& p = GaussRules::getIntPoints(c.type, c.degree);
        ASSERT_EQ(w.size(), c.points);
        ASSERT_EQ(p.size(), c.points);
        // Stored digits limit the sums: the six-point triangle and the 3x3 square are off by ~5e-15 / 4e-10.
        EXPECT_NEAR(std::accumulate(w.begin(), w.end(), 0.0), c.weightSum, 1e-9);
        for (const auto& point : p)
            EXPECT_EQ(point.size(), 2u);
    }
}

TEST(GaussRules, StoredValues)
{
    EXPECT_DOUBLE_EQ(std::accumulate(GaussRules2D::getWeights(4).begin(), GaussRules2D::getWeights(4).end(), 0.0),
                     0.499999999999995);
    // Corner, edge and centre weights are products of the one-dimensional 5/9 and 8/9: 25/81,
    // 40/81 and 64/81. Index 4 is the centre because the points run row by row, r fastest. The
    // stored digits are slightly too large, so the sum is 4.0000000004 and not 4.
    const auto& q9 = GaussRules2D::getWeightsQuad(4);
    EXPECT_EQ(q9[0], 0.30864197535802473);
    EXPECT_EQ(q9[1], 0.49382716053950615);
    EXPECT_EQ(q9[4], 0.7901234568098765);
    EXPECT_NEAR(std::accumulate(q9.begin(), q9.end(), 0.0), 4.0000000004, 1e-12);
    EXPECT_EQ(GaussRules2D::getWeights(2)[0], 0.16666666666666666);
    EXPECT_EQ(GaussRules2D::getWeightsLin(3)[1], 0.8888888888888888);
    EXPECT_EQ(GaussRules2D::getWeightsLin(4)[0], 0.34785484513745385);

    const auto& qp = GaussRules::getIntPointsQuad(5);
    EXPECT_EQ(qp[0], (fem::LocalPoint{-0.7745966692, -0.7745966692}));
    EXPECT_EQ(qp[1], (fem::LocalPoint{0.0, -0.7745966692}));
    EXPECT_EQ(qp[8], (fem::LocalPoint{0.7745966692, 0.7745966692}));
    EXPECT_EQ(GaussRules::getIntPointsQuad(2)[1], (fem::LocalPoint{0.577350269, -0.577350269}));
    EXPECT_EQ(GaussRules::getIntPointsTri(2)[1], (fem::LocalPoint{1.0 / 6.0, 2.0 / 3.0}));
    EXPECT_EQ(GaussRules::getIntPointsTri(4)[4], (fem::LocalPoint{0.09157621350977, 0.81684757298046}));
    // A line point carries its abscissa twice.
    EXPECT_EQ(GaussRules::getIntPointsLin(4)[1], (fem::LocalPoint{-0.33998104358485626, -0.33998104358485626}));
}

TEST(GaussRules, DegreeOneIsTheCellCentre)
{
    EXPECT_EQ(GaussRules::getIntPoints(EleType::TRI3, 1)[0], (fem::LocalPoint{0.3333333333333333, 0.3333333333333333}));
    EXPECT_EQ(GaussRules::getIntPoints(EleType::QUAD4, 1)[0], (fem::LocalPoint{0.0, 0.0}));
    EXPECT_EQ(GaussRules::getIntPoints(EleType::LINE2, 1)[0][0], 0.0);
    EXPECT_EQ(GaussRules::getWeights(EleType::TRI6, 1)[0], 0.5);
    EXPECT_EQ(GaussRules::getWeights(EleType::QUAD8, 1)[0], 4.0);
    EXPECT_EQ(GaussRules::getWeights(EleType::LINE2, 1)[0], 2.0);
}

// Returns double, so larger arguments lose digits instead of overflowing an int; 0 and negative
// arguments give 1.
double factorial(int n) { return n <= 1 ? 1.0 : n * factorial(n - 1); }

// Exact integrals of r^a s^b over the reference cells.
double exactLine(int a) { return a % 2 == 1 ? 0.0 : 2.0 / (a + 1); }
// The integral splits by direction: r^2 s^2 gives 2/3 * 2/3 = 4/9, and an odd exponent makes it 0
// by symmetry.
double exactSquare(int a, int b) { return exactLine(a) * exactLine(b); }
// Closed form for the triangle r, s >= 0, r + s <= 1: a = b = 0 gives 1/2, the area, and a = 1, b
// = 0 gives 1/6.
double exactTriangle(int a, int b) { return factorial(a) * factorial(b) / factorial(a + b + 2); }

// Applies a rule to r^a s^b in reference coordinates, with no Jacobian. For lines b is ignored,
// because the second coordinate only repeats the abscissa. std::pow(0, 0) is 1, so a point at the
// origin still counts in full when both exponents are 0.
double quadrature(EleType type, int degree, int a, int b)
{
    const auto& w = GaussRules::getWeights(type, degree);
    const auto& p = GaussRules::getIntPoints(type, degree);
    double sum = 0.0;
    for (std::size_t q = 0; q < w.size(); ++q)
        sum += w[q] * std::pow(p[q][0], a) * (type == EleType::LINE2 ? 1.0 : std::pow(p[q][1], b));
    return sum;
}

TEST(GaussRules, IntegratePolynomialsExactlyUpToTheirDegree)
{
    // Lines: n Gauss-Legendre points integrate degree 2n - 1.
    for (int n = 1; n <= 4; ++n)
        for (int a = 0; a <= 2 * n - 1; ++a)
            EXPECT_NEAR(quadrature(EleType::LINE2, n, a, 0), exactLine(a), 1e-15) << n << " r^" << a;
    // Triangles: total degree up to the rule's (the six-point table holds 14 digits).
    const int triangleDegree[] = {0, 1, 2, 4, 4};
    // The array is indexed by the requested degree, with entry 0 as filler. Entry 3 is 4 because
    // degrees 3 and 4 return the same six-point table.
    for (int degree = 1; degree <= 4; ++degree)
        for (int a = 0; a <= triangleDegree[degree]; ++a)
            for (int b = 0; a + b <= triangleDegree[degree]; ++b)
                EXPECT_NEAR(quadrature(EleType::TRI3, degree, a, b), exactTriangle(a, b), 1e-14)
                    << degree << " r^" << a << " s^" << b;
    // Squares: tensor rules, exact per direction up to 1, 3, 5 (limited by the ten stored digits).
    const int squareDegree[] = {0, 1, 3, 3, 5, 5};
    // Each exponent runs to the limit on its own, so r^5 s^5 is included although its total degree
    // is 10; a tensor rule is exact for that too.
    for (int degree = 1; degree <= 5; ++degree)
        for (int a = 0; a <= squareDegree[degree]; ++a)
            for (int b = 0; b <= squareDegree[degree]; ++b)
                EXPECT_NEAR(quadrature(EleType::QUAD4, degree, a, b), exactSquare(a, b), 1e-8)
                    << degree << " r^" << a << " s^" << b;
    // One degree more is not integrated: the tables are not larger than they claim.
    EXPECT_GT(std::abs(quadrature(EleType::LINE2, 2, 4, 0) - exactLine(4)), 1e-4);
    // On the line above, two points at +-1/sqrt(3) give 2/9 where r^4 needs 2/5. On the triangle
    // the exact r^3 is 3! / 5! = 0.05 and the rule misses it by only about 9e-4, so the threshold
    // leaves less than a factor of ten.
    EXPECT_GT(std::abs(quadrature(EleType::TRI3, 2, 3, 0) - exactTriangle(3, 0)), 1e-4);
    // Three points per direction give 0.24 for r^6 instead of 2/7, and integrating over s doubles
    // both.
    EXPECT_GT(std::abs(quadrature(EleType::QUAD4, 4, 6, 0) - exactSquare(6, 0)), 1e-4);
}

// Compares addresses, not contents: the getters return references to shared tables, so aliased
// degrees, and the linear and quadratic variant of a shape, cannot drift apart.
TEST(GaussRules, DegreeAliasesShareOneTable)
{
    EXPECT_EQ(&GaussRules2D::getWeights(3), &GaussRules2D::getWeights(4));
    EXPECT_EQ(&GaussRules::getIntPointsTri(3), &GaussRules::getIntPointsTri(4));
    EXPECT_EQ(&GaussRules2D::getWeightsQuad(2), &GaussRules2D::getWeightsQuad(3));
    EXPECT_EQ(&GaussRules2D::getWeightsQuad(4), &GaussRules2D::getWeightsQuad(5));
    EXPECT_EQ(&GaussRules::getIntPointsQuad(2), &GaussRules::getIntPointsQuad(3));
    EXPECT_EQ(&GaussRules::getIntPointsQuad(4), &GaussRules::getIntPointsQuad(5));
    EXPECT_EQ(&GaussRules::getWeights(EleType::TRI3, 4), &GaussRules::getWeights(EleType::TRI6, 4));
    EXPECT_EQ(&GaussRules::getIntPoints(EleType::QUAD4, 4), &GaussRules::getIntPoints(EleType::QUAD8, 4));
}

TEST(GaussRules, RejectedDegreesAndTypes)
{
    // The texts are compared character by character, so the weights' "1,2,3,4" and the points'
    // "1,2,3 and 4" must stay distinct. The line functions use the triangle texts.
    const std::string tri = "Error: Only the degrees 1,2,3,4 are considered! ";
    const std::string triPts = "Error: Only the degrees 1,2,3 and 4 are considered! ";
    const std::string quad = "Error: Only the degrees 1 to 5 are considered! ";
    // Each entry runs its call while the array is built, and messageOf supplies the text of the
    // exception. Degree -1 appears as 4294967295 = 2^32 - 1 because it is converted to a 32-bit
    // unsigned number.
    const struct {
        std::string got;
        std::string expected;
    } cases[] = {
        {messageOf<std::invalid_argument>([] { GaussRules2D::getWeights(0); }),
         tri + "in GaussRules2D::getWeights(...The specified degree = 0 .\n"},
        {messageOf<std::invalid_argument>([] { GaussRules2D::getWeights(5); }),
         tri + "in GaussRules2D::getWeights(...The specified degree = 5 .\n"},
        {messageOf<std::invalid_argument>([] { GaussRules2D::getWeightsLin(5); }),
         tri + "in GaussRules2D::getWeightsLin(...The specified degree = 5 .\n"},
        {messageOf<std::invalid_argument>([] { GaussRules2D::getWeightsQuad(6); }),
         quad + "in GaussRules2D::getWeightsQuad(...The specified degree = 6 .\n"},
        {messageOf<std::invalid_argument>([] { GaussRules::getIntPointsTri(5); }),
         triPts + "in GaussRules::getIntPointsTri(...The specified degree = 5 .\n"},
        {messageOf<std::invalid_argument>([] { GaussRules::getIntPointsLin(0); }),
         triPts + "in GaussRules::getIntPointsLin(...The specified degree = 0 .\n"},
        {messageOf<std::invalid_argument>([] { GaussRules::getIntPointsQuad(0); }),
         quad + "in GaussRules::getIntPointsQuad(...The specified degree = 0 .\n"},
        // Degrees are written as unsigned numbers.
        {messageOf<std::invalid_argument>([] { GaussRules::getIntPoints(EleType::LINE2, -1); }),
         triPts + "in GaussRules::getIntPointsLin(...The specified degree = 4294967295 .\n"},
        {messageOf<std::invalid_argument>([] { GaussRules::getWeights(static_cast<EleType>(5), 1); }),
         "Error: Only EleType::TRI3, EleType::TRI6, EleType::QUAD4, EleType::QUAD8 and EleType::LINE2 elements "
         "are considered!;In GaussRules::getWeights(...\n"},
        {messageOf<std::invalid_argument>([] { GaussRules::getIntPoints(static_cast<EleType>(-1), 1); }),
         "Error: Only EleType::TRI3, EleType::TRI6, EleType::QUAD4, EleType::QUAD8 and EleType::LINE2 elements "
         "are considered!;In GaussRules::getIntPoints(...\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.expected);

    // The text reaches the log before it is thrown.
    std::string thrown;
    // The lambda fills thrown while logDuring collects the output, so thrown holds the text only
    // after this statement.
    const std::string logged =
        logDuring([&] { thrown = messageOf<std::invalid_argument>([] { GaussRules2D::getWeightsQuad(7); }); });
    EXPECT_EQ(thrown, quad + "in GaussRules2D::getWeightsQuad(...The specified degree = 7 .\n");
    EXPECT_NE(logged.find("]: " + thrown), std::string::npos) << logged;
}

} // namespace

// The tables hold what the elements compute at the rule's points, and mapped gradients of a
// linear field are exact on a distorted cell.
TEST(ShapeTable, MatchesTheElementsAndMapsLinearFieldsExactly)
{
    using fem::EleType;
    struct Case {
        EleType type;
        std::vector<std::array<double, 2>> xy;
    };
    // Nodes run counter-clockwise, corners first; the first side node lies between corners 0 and
    // 1, the next between 1 and 2, and so on. For TRI6, (1.15, 0.6) is midway between (2, 0.2) and
    // (0.3, 1). Clockwise corners would make the determinant negative.
    const Case cases[] = {
        {EleType::TRI3, {{0, 0}, {2, 0.2}, {0.3, 1}}},
        {EleType::TRI6, {{0, 0}, {2, 0.2}, {0.3, 1}, {1, 0.1}, {1.15, 0.6}, {0.15, 0.5}}},
        {EleType::QUAD4, {{0, 0}, {2, 0.2}, {2.2, 1.1}, {-0.1, 1}}},
        {EleType::QUAD8, {{0, 0}, {2, 0.2}, {2.2, 1.1}, {-0.1, 1}, {1, 0.1}, {2.1, 0.65}, {1.05, 1.05}, {-0.05, 0.5}}},
    };
    for (const Case& c : cases) {
        for (int degree : {1, 2, 4}) {
            const fem::ShapeTable& table = fem::ShapeTable::get(c.type, degree);
            ASSERT_EQ(table.pointCount, static_cast<int>(GaussRules::getWeights(c.type, degree).size()));
            fem::ElementCoordinates x(2, table.nodeCount);
            for (int i = 0; i < table.nodeCount; ++i)
                x.col(i) << c.xy[i][0], c.xy[i][1];
            for (int q = 0; q < table.pointCount; ++q) {
                // The shape functions sum to 1 everywhere in the cell, so their gradients sum to 0
                // and the constant 1 in u adds nothing to the gradient.
                EXPECT_NEAR(table.values[q].sum(), 1.0, 1e-12) << c.type;
                fem::ShapeGradients mapped;
                // mapGradients writes the gradients in x and y into mapped and returns the
                // determinant of the Jacobian, so one call serves both checks.
                const double det =
                    fem::mapGradients(fem::computeJacobian(x, table.gradients[q]), table.gradients[q], mapped);
                EXPECT_GT(det, 0.0);
                // u = 3x - 2y + 1 at the nodes.
                Eigen::VectorXd u(table.nodeCount);
                for (int i = 0; i < table.nodeCount; ++i)
                    u[i] = 3 * x(0, i) - 2 * x(1, i) + 1;
                const Eigen::Vector2d g = mapped * u;
                EXPECT_NEAR(g[0], 3.0, 1e-10) << c.type << " degree " << degree;
                EXPECT_NEAR(g[1], -2.0, 1e-10) << c.type << " degree " << degree;
            }
        }
    }
    EXPECT_THROW(fem::ShapeTable::get(EleType::TRI3, 5), std::invalid_argument);
    // The same address twice means the table is kept between calls and not rebuilt for each one.
    EXPECT_EQ(&fem::ShapeTable::get(EleType::QUAD4, 2), &fem::ShapeTable::get(EleType::QUAD4, 2));
}

// The geometry of real elements: the weights times the determinants sum to the hand-computed
// area, the mapped gradients of a linear field are exact at every point of a distorted (not
// affine) cell, and a bind without gradients gives the same determinants.
TEST(ElementGeometry, AreaAndLinearGradientsOfDistortedCells)
{
    using fem::EleType;
    // The areas can be followed by hand: the triangle is (2 * 1 - 0.2 * 0.3) / 2 = 0.97, the
    // quadrilateral (1.76 + 2.31) / 2 = 2.035. The quadratic types share them because side nodes
    // at the midpoints leave the shape unchanged.
    struct Case {
        EleType type;
        std::vector<std::array<double, 2>> xy;
        double area;
    };
    // Straight-sided cells, side nodes at the midpoints: areas by the shoelace formula.
    const Case cases[] = {
        {EleType::TRI3, {{0, 0}, {2, 0.2}, {0.3, 1}}, 0.97},
        {EleType::TRI6, {{0, 0}, {2, 0.2}, {0.3, 1}, {1, 0.1}, {1.15, 0.6}, {0.15, 0.5}}, 0.97},
        {EleType::QUAD4, {{0, 0}, {2, 0.2}, {2.2, 1.1}, {-0.1, 1}}, 2.035},
        {EleType::QUAD8,
         {{0, 0}, {2, 0.2}, {2.2, 1.1}, {-0.1, 1}, {1, 0.1}, {2.1, 0.65}, {1.05, 1.05}, {-0.05, 0.5}},
         2.035},
    };
    for (const Case& c : cases) {
        std::vector<fem::Node> nodes;
        // The reserve is required: pointers keeps addresses into nodes, and a reallocation during
        // emplace_back would leave them dangling.
        nodes.reserve(c.xy.size());
        std::vector<fem::Node*> pointers;
        for (std::size_t i = 0; i < c.xy.size(); ++i)
            pointers.push_back(&nodes.emplace_back(static_cast<std::int32_t>(i), c.xy[i][0], c.xy[i][1], 0.0));
        std::unique_ptr<fem::Element> element;
        switch (c.type) {
        case EleType::TRI3: element = std::make_unique<fem::EleTri3>(2, pointers); break;
        case EleType::TRI6: element = std::make_unique<fem::EleTri6>(2, pointers); break;
        case EleType::QUAD4: element = std::make_unique<fem::EleQuad4>(2, pointers); break;
        default: element = std::make_unique<fem::EleQuad8>(2, pointers); break;
        }
        Eigen::VectorXd u(static_cast<Eigen::Index>(c.xy.size()));
        for (std::size_t i = 0; i < c.xy.size(); ++i)
            u[static_cast<Eigen::Index>(i)] = 3 * c.xy[i][0] - 2 * c.xy[i][1] + 1;
        // Both objects are bound again for the second degree, so a bind must replace what the
        // previous one left.
        fem::ElementGeometry geometry;
        fem::ElementGeometry determinantsOnly;
        for (int degree : {2, 4}) {
            geometry.bind(*element, degree);
            determinantsOnly.bind(*element, degree, false);
            // The determinant of these straight-sided cells is at most linear in r and s, so both
            // degrees integrate it exactly and the sum is the area up to the stored digits.
            double area = 0.0;
            for (int g = 0; g < geometry.pointCount(); ++g) {
                area += geometry.weight(g) * geometry.determinant(g);
                // Compared without a tolerance, so both ways of binding have to arrive at the same
                // bits for the determinant.
                EXPECT_EQ(determinantsOnly.determinant(g), geometry.determinant(g));
                const Eigen::Vector2d grad = geometry.gradients(g) * u;
                EXPECT_NEAR(grad[0], 3.0, 1e-12) << c.type << " degree " << degree;
                EXPECT_NEAR(grad[1], -2.0, 1e-12) << c.type << " degree " << degree;
            }
            // The 3x3 square rule holds its points and weights to ten digits.
            EXPECT_NEAR(area, c.area, 1e-9) << c.type << " degree " << degree;
        }
    }
}
