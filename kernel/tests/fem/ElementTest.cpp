/*
 * Tests the shape functions, gradients, Jacobians, areas, node storage, printing and error texts
 * of the line, triangle and quadrilateral elements. Most tests place an element with makeAffine,
 * which maps the reference nodes of its type by a known matrix, so the expected Jacobian and area
 * follow from that matrix. Elements hold raw node pointers, and the Fixture keeps those nodes
 * alive for as long as the element is used. Tables of reference nodes and sample points let one
 * loop cover several element types.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "../support/MessageOf.h"
#include "../support/TestLog.h"
#include "fem/EleLine2.h"
#include "fem/EleQuad4.h"
#include "fem/EleQuad8.h"
#include "fem/EleTri3.h"
#include "fem/EleTri6.h"
#include "fem/Node.h"

namespace {

using fem::EleType;
using fem::LocalPoint;

// Nodes owned by the test, the element pointing at them.
struct Fixture {
    // Each node is allocated on its own, so the pointers held by the element stay valid while this
    // vector grows and when the fixture is returned by value. The element is declared last and is
    // therefore destroyed before its nodes.
    std::vector<std::unique_ptr<fem::Node>> nodes;
    std::unique_ptr<fem::Element> element;
};

// The order of the points is the node order of the element: corners first, counter-clockwise, then
// mid-side nodes starting between corners 0 and 1. A type that is not listed falls through to the
// eight-node table.
const std::vector<LocalPoint>& referenceNodes(EleType type)
{
    static const std::vector<LocalPoint> line{{-1, 0}, {1, 0}};
    static const std::vector<LocalPoint> tri3{{0, 0}, {1, 0}, {0, 1}};
    static const std::vector<LocalPoint> tri6{{0, 0}, {1, 0}, {0, 1}, {0.5, 0}, {0.5, 0.5}, {0, 0.5}};
    static const std::vector<LocalPoint> quad4{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    static const std::vector<LocalPoint> quad8{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    switch (type) {
    case EleType::LINE2: return line;
    case EleType::TRI3: return tri3;
    case EleType::TRI6: return tri6;
    case EleType::QUAD4: return quad4;
    default: return quad8;
    }
}

// Node indices equal positions in xy. The number of points has to suit the type, because the raw
// list goes to the element as it is.
Fixture make(EleType type, const std::vector<std::vector<double>>& xy)
{
    Fixture f;
    std::vector<fem::Node*> raw;
    for (std::size_t i = 0; i < xy.size(); ++i) {
        f.nodes.push_back(std::make_unique<fem::Node>(static_cast<int>(i), xy[i][0], xy[i][1], 0.0));
        raw.push_back(f.nodes.back().get());
    }
    switch (type) {
    case EleType::LINE2: f.element = std::make_unique<fem::EleLine2>(2, raw); break;
    case EleType::TRI3: f.element = std::make_unique<fem::EleTri3>(2, raw); break;
    case EleType::TRI6: f.element = std::make_unique<fem::EleTri6>(2, raw); break;
    case EleType::QUAD4: f.element = std::make_unique<fem::EleQuad4>(2, raw); break;
    case EleType::QUAD8: f.element = std::make_unique<fem::EleQuad8>(2, raw); break;
    }
    return f;
}

// The element whose physical nodes are the reference nodes mapped by x = A r + t.
Fixture makeAffine(EleType type, double a00, double a01, double a10, double a11)
{
    // The shift (0.3, -0.2) moves the element off the origin and must not affect Jacobian or area.
    // With the matrix 2, 0.5, -0.3, 1.5 the reference node (1,0) lands at (2.3, -0.5).
    std::vector<std::vector<double>> xy;
    for (const LocalPoint& p : referenceNodes(type))
        xy.push_back({a00 * p[0] + a01 * p[1] + 0.3, a10 * p[0] + a11 * p[1] - 0.2});
    return make(type, xy);
}

// The line element is left out because it has no derivative with respect to s, which the
// two-dimensional gradient checks need.
const EleType planarTypes[] = {EleType::TRI3, EleType::TRI6, EleType::QUAD4, EleType::QUAD8};

// All points lie inside the reference cell: r and s positive with r + s below 1 for triangles,
// both coordinates between -1 and 1 for the others.
const std::vector<LocalPoint> samplePoints(EleType type)
{
    if (type == EleType::TRI3 || type == EleType::TRI6)
        return {{0.2, 0.1}, {0.6, 0.3}, {0.05, 0.8}, {1.0 / 3.0, 1.0 / 3.0}};
    return {{0.2, -0.7}, {-0.5, 0.4}, {0.9, 0.9}, {0.0, 0.0}};
}

// Two properties that interpolation depends on: shape function i is 1 at node i and 0 at the other
// nodes, and the functions add up to 1 at any point of the cell.
TEST(Element, KroneckerAtNodesAndPartitionOfUnity)
{
    for (EleType type : {EleType::LINE2, EleType::TRI3, EleType::TRI6, EleType::QUAD4, EleType::QUAD8}) {
        SCOPED_TRACE(type);
        Fixture f = makeAffine(type, 1, 0, 0, 1);
        const auto& ref = referenceNodes(type);
        // The count must match the reference table before ref[j] is indexed with it.
        const unsigned n = static_cast<unsigned>(f.element->getNumberOfShapeFunctions());
        ASSERT_EQ(n, ref.size());
        for (unsigned j = 0; j < n; ++j)
            for (unsigned i = 0; i < n; ++i)
                EXPECT_NEAR(f.element->getShapeFunction(i, ref[j]), i == j ? 1.0 : 0.0, 1e-14);
        std::vector<LocalPoint> points = samplePoints(type);
        // samplePoints returns points of the square for a line, so they are replaced by points
        // whose second coordinate is 0.
        if (type == EleType::LINE2)
            points = {{-0.3, 0}, {0.8, 0}};
        // Because the sum of the functions is constant, their derivatives with respect to r must
        // cancel at the same points.
        for (const LocalPoint& p : points) {
            double sum = 0.0;
            double gradientSum = 0.0;
            for (unsigned i = 0; i < n; ++i) {
                sum += f.element->getShapeFunction(i, p);
                gradientSum += f.element->getShapeFunctionDerivativeR(i, p);
            }
            EXPECT_NEAR(sum, 1.0, 1e-14);
            EXPECT_NEAR(gradientSum, 0.0, 1e-14);
        }
    }
    // The centroid of the linear triangle weighs every node alike.
    Fixture tri = makeAffine(EleType::TRI3, 1, 0, 0, 1);
    for (unsigned i = 0; i < 3; ++i)
        EXPECT_NEAR(tri.element->getShapeFunction(i, {1.0 / 3.0, 1.0 / 3.0}), 1.0 / 3.0, 1e-15);
}

// Compares the coded gradients with central differences of the shape functions, so an error in one
// of the two shows up as a mismatch.
TEST(Element, GradientsMatchFiniteDifferences)
{
    // The truncation error of a central difference is of order h squared, about 1e-12, and
    // rounding adds about 1e-16 / 1e-6 = 1e-10. Both stay well below the tolerance of 1e-8; a much
    // smaller h would let rounding dominate.
    const double h = 1e-6;
    for (EleType type : planarTypes) {
        SCOPED_TRACE(type);
        Fixture f = makeAffine(type, 1, 0, 0, 1);
        Eigen::Vector2d g;
        // Sized to two entries before the call, unlike the fixed-size g, whose size is part of its
        // type.
        Eigen::VectorXd gd(2);
        for (const LocalPoint& p : samplePoints(type)) {
            for (unsigned i = 0; i < f.element->getNumberOfShapeFunctions(); ++i) {
                const double dr = (f.element->getShapeFunction(i, {p[0] + h, p[1]}) -
                                   f.element->getShapeFunction(i, {p[0] - h, p[1]})) /
                                  (2 * h);
                const double ds = (f.element->getShapeFunction(i, {p[0], p[1] + h}) -
                                   f.element->getShapeFunction(i, {p[0], p[1] - h})) /
                                  (2 * h);
                f.element->getShapeFunctionGradient2D(i, p, g);
                f.element->getShapeFunctionGradient(i, p, gd);
                EXPECT_NEAR(g[0], dr, 1e-8);
                EXPECT_NEAR(g[1], ds, 1e-8);
                // Exact equality is intended: the dynamic and the fixed-size gradient must deliver
                // identical numbers, not merely close ones.
                EXPECT_EQ(gd[0], g[0]);
                EXPECT_EQ(gd[1], g[1]);
            }
        }
    }
    // The line is checked separately, in r only. Its two functions are linear between -1 and 1, so
    // their slopes are -0.5 and 0.5 wherever they are evaluated.
    Fixture line = make(EleType::LINE2, {{0, 0}, {2, 0}});
    for (unsigned i = 0; i < 2; ++i) {
        const double dr =
            (line.element->getShapeFunction(i, {0.3 + h, 0}) - line.element->getShapeFunction(i, {0.3 - h, 0})) /
            (2 * h);
        EXPECT_NEAR(line.element->getShapeFunctionDerivativeR(i, {0.3, 0}), dr, 1e-9);
    }
}

// For an affine map the Jacobian is the matrix itself at every point, which gives exact targets
// for the fixed-size and dynamic versions, both determinant routines and both area routines.
TEST(Element, JacobianAndMeasureOfAffineMaps)
{
    // Counter-clockwise (positive determinant) and mirrored, i.e. clockwise.
    const double maps[][4] = {{2.0, 0.5, -0.3, 1.5}, {2.0, 0.5, 0.3, -1.5}};
    for (EleType type : planarTypes) {
        // Area of the reference cell: the unit right triangle has 0.5, the square from -1 to 1 has
        // 2 * 2 = 4.
        const double refArea = (type == EleType::TRI3 || type == EleType::TRI6) ? 0.5 : 4.0;
        for (const auto& m : maps) {
            SCOPED_TRACE(std::to_string(type) + (m[3] > 0 ? " ccw" : " cw"));
            Fixture f = makeAffine(type, m[0], m[1], m[2], m[3]);
            const double det = m[0] * m[3] - m[1] * m[2];
            for (const LocalPoint& p : samplePoints(type)) {
                Eigen::Matrix2d j;
                f.element->computeJacobian2D(j, p);
                // Rows belong to x and y, columns to r and s, so entry (0,1) is the change of x
                // with s. The off-diagonal values differ, and a transposed result would fail.
                EXPECT_NEAR(j(0, 0), m[0], 1e-13);
                EXPECT_NEAR(j(0, 1), m[1], 1e-13);
                EXPECT_NEAR(j(1, 0), m[2], 1e-13);
                EXPECT_NEAR(j(1, 1), m[3], 1e-13);
                // Passed in without a size; computeJacobian has to give it its dimensions.
                Eigen::MatrixXd jd;
                f.element->computeJacobian(jd, p);
                EXPECT_TRUE(jd.isApprox(j, 1e-13));
                EXPECT_NEAR(f.element->computeJacobianDeterminant(p), det, 1e-12);
                EXPECT_NEAR(f.element->computeJacobianDeterminantLU(p), det, 1e-12);
            }
            // The area is signed. The first map gives 3.15 * 0.5 = 1.575 for triangles and 12.6
            // for quadrilaterals, and the mirrored map gives the same numbers with a minus sign.
            EXPECT_NEAR(f.element->computeMeasure(), det * refArea, 1e-12);
            EXPECT_NEAR(f.element->computePolygonArea(), det * refArea, 1e-12);
        }
    }
}

// Uses cells whose areas and edge lengths can be worked out by hand, including the special answers
// of the line element.
TEST(Element, MeasuresOfSmallCells)
{
    Fixture ccw = make(EleType::TRI3, {{0, 0}, {1, 0}, {0, 1}});
    Fixture cw = make(EleType::TRI3, {{0, 0}, {0, 1}, {1, 0}});
    EXPECT_DOUBLE_EQ(ccw.element->computeMeasure(), 0.5);
    EXPECT_DOUBLE_EQ(ccw.element->computePolygonArea(), 0.5);
    EXPECT_DOUBLE_EQ(cw.element->computeMeasure(), -0.5);
    EXPECT_DOUBLE_EQ(cw.element->computePolygonArea(), -0.5);
    // Two legs of length 1 and a hypotenuse of sqrt(2), averaged over three edges.
    EXPECT_DOUBLE_EQ(ccw.element->getMeanEdgeLength(), (2.0 + std::sqrt(2.0)) / 3.0);

    Fixture square = make(EleType::QUAD4, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    EXPECT_DOUBLE_EQ(square.element->computeMeasure(), 1.0);
    EXPECT_DOUBLE_EQ(square.element->computePolygonArea(), 1.0);

    // Quadratic cells walk corners and mid-side nodes in boundary order.
    Fixture quad8 = makeAffine(EleType::QUAD8, 1, 0, 0, 1);
    EXPECT_NEAR(quad8.element->computePolygonArea(), 4.0, 1e-14);
    // The eight nodes cut the boundary of length 8 into eight pieces, so the mean is 1. Going
    // through the nodes in storage order instead would jump from the last corner to a mid-side
    // node and give other lengths.
    EXPECT_NEAR(quad8.element->getMeanEdgeLength(), 1.0, 1e-14);
    Fixture tri6 = make(EleType::TRI6, {{0, 0}, {1, 0}, {0, 1}, {0.5, 0}, {0.5, 0.5}, {0, 0.5}});
    EXPECT_NEAR(tri6.element->computePolygonArea(), 0.5, 1e-15);
    // The same perimeter as the linear triangle, divided by six half edges instead of three edges.
    EXPECT_NEAR(tri6.element->getMeanEdgeLength(), (2.0 + std::sqrt(2.0)) / 6.0, 1e-15);

    Fixture line = make(EleType::LINE2, {{0, 0}, {2, 0}});
    // The half length is read through the concrete line type. It equals the line's Jacobian, since
    // the reference line has length 2.
    auto* line2 = dynamic_cast<fem::EleLine2*>(line.element.get());
    double half = 0.0;
    line2->getHalfLength(half);
    EXPECT_DOUBLE_EQ(half, 1.0);
    Eigen::Matrix2d j;
    line.element->computeJacobian2D(j, {0.7, 0.7});
    // The 2x2 version is filled up for a line: the half length in the corner and 1 on the rest of
    // the diagonal, so the matrix stays invertible. The dynamic version below is a plain 1x1
    // matrix.
    EXPECT_EQ(j, (Eigen::Matrix2d() << 1.0, 0.0, 0.0, 1.0).finished());
    Eigen::MatrixXd jd;
    line.element->computeJacobian(jd, {0.0, 0.0});
    EXPECT_EQ(jd.rows(), 1);
    EXPECT_DOUBLE_EQ(jd(0, 0), 1.0);
    EXPECT_DOUBLE_EQ(line.element->getMeanEdgeLength(), 2.0);
    // A line covers no area, so both area routines return exactly 0 rather than its length.
    EXPECT_EQ(line.element->computeMeasure(), 0.0);
    EXPECT_EQ(line.element->computePolygonArea(), 0.0);
    EXPECT_EQ(line.element->getType(), EleType::LINE2);
    EXPECT_EQ(line.element->getReferenceDimension(), 1u);
}

// Each element is asked for the node index equal to its node count, the first invalid one. The
// calls go through different functions to show that values, single derivatives and gradients share
// the same range check.
TEST(Element, RejectedNodeIndicesAndMissingDerivatives)
{
    Fixture line = make(EleType::LINE2, {{0, 0}, {1, 0}});
    Fixture tri3 = makeAffine(EleType::TRI3, 1, 0, 0, 1);
    Fixture tri6 = makeAffine(EleType::TRI6, 1, 0, 0, 1);
    Fixture quad4 = makeAffine(EleType::QUAD4, 1, 0, 0, 1);
    Fixture quad8 = makeAffine(EleType::QUAD8, 1, 0, 0, 1);
    const LocalPoint p{0.1, 0.1};
    Eigen::Vector2d g;
    const std::string idx = "The current localNodeIndex = ";
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { tri3.element->getShapeFunction(3, p); }),
              "error: TRI3 element has only three nodes! " + idx + "3 .\n");
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { line.element->getShapeFunction(2, p); }),
              "error: Line2 element has only two nodes! " + idx + "2 .\n");
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { tri6.element->getShapeFunctionDerivativeR(6, p); }),
              "error: TRI6 element has only six nodes! " + idx + "6 .\n");
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { quad4.element->getShapeFunctionGradient2D(4, p, g); }),
              "error: Quad4 element has only four nodes! " + idx + "4 .\n");
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { quad8.element->getShapeFunctionDerivativeS(8, p); }),
              "error: Quad8 element has only eight nodes! " + idx + "8 .\n");

    // Node index 0 is valid here, so the exception comes from the direction: a line has no s or t
    // derivative, and the planar elements have no t derivative.
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { line.element->getShapeFunctionDerivativeS(0, p); }),
              "error: The basis functions of the Line2 element has no derivative with respect to s \n");
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { line.element->getShapeFunctionDerivativeT(0, p); }),
              "error: The basis functions of the Line2 element has no derivative with respect to t \n");
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { tri3.element->getShapeFunctionDerivativeT(0, p); }),
              "error: The basis function of the TRI3 element has no derivative with respect to t \n");
    for (fem::Element* e : {tri6.element.get(), quad4.element.get(), quad8.element.get()})
        EXPECT_THROW(e->getShapeFunctionDerivativeT(0, p), std::invalid_argument);
}

// Each element keeps its node pointers itself: writes through the view stick, an element
// never takes more nodes than its type has, and the node order is the one it was given.
TEST(Element, HoldsItsNodesInline)
{
    Fixture quad8 = makeAffine(EleType::QUAD8, 1, 0, 0, 1);
    fem::Element& e = *quad8.element;
    // Guards the indexing in the loop below, which assumes eight nodes.
    ASSERT_EQ(e.getNodes().size(), 8u);
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(std::as_const(e).getNodes()[i], quad8.nodes[i].get());
    // Swaps the first and last node through two write paths, setNode and the mutable view. Both
    // changes are then read back through the const view, so a view onto a temporary copy would be
    // noticed.
    e.setNode(7, quad8.nodes[0].get());
    e.getNodes()[0] = quad8.nodes[7].get();
    EXPECT_EQ(std::as_const(e).getNodes()[0], quad8.nodes[7].get());
    EXPECT_EQ(std::as_const(e).getNodes()[7], quad8.nodes[0].get());

    // Collects the first four nodes. That is one more than a three-node triangle holds, and the
    // constructor must refuse it.
    std::vector<fem::Node*> four;
    for (const auto& n : quad8.nodes)
        if (four.size() < 4)
            four.push_back(n.get());
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { fem::EleTri3(2, four); }),
              "element of type 1 takes at most 3 nodes, got 4");
    // Too few nodes are accepted, in contrast to too many: a four-node type built from three nodes
    // reports 3. Code that assumes a full element has to check the count itself.
    four.pop_back();
    const fem::EleQuad4 shortQuad(2, four);
    EXPECT_EQ(shortQuad.getNumberOfNodes(), 3u);
}

// The exception is caught inside the logged call, so capturing ends normally and both texts can be
// compared afterwards.
TEST(Element, FailuresAreLoggedBeforeTheyAreThrown)
{
    Fixture tri3 = makeAffine(EleType::TRI3, 1, 0, 0, 1);
    std::string thrown;
    const std::string logged = logDuring([&] {
        thrown = messageOf<std::invalid_argument>([&] { tri3.element->getShapeFunction(3, {0, 0}); });
    });
    EXPECT_EQ(thrown, "error: TRI3 element has only three nodes! The current localNodeIndex = 3 .\n");
    // The log line may carry a prefix of its own. Only the part from the closing bracket onwards
    // is compared, and it must contain the complete exception text.
    EXPECT_NE(logged.find("]: " + thrown), std::string::npos) << logged;
}

// The indices 4, 7 and 9 differ from the positions 0, 1 and 2, which shows that the global node
// index is printed.
TEST(Element, PrintWritesTypeCountAndIndices)
{
    // The vector is filled once and not resized later, so pointers into it remain valid for both
    // elements.
    std::vector<fem::Node> nodes{{4, 0, 0, 0}, {7, 1, 0, 0}, {9, 0, 1, 0}};
    fem::EleTri3 tri(2, {&nodes[0], &nodes[1], &nodes[2]});
    std::ostringstream out;
    tri.print(out);
    EXPECT_EQ(out.str(), "Type of the element: TRI3: linear triangular element with three nodes \n"
                         "Number of nodes 3: \n"
                         "Global node indices: 4 7 9 \n");
    // The line element prints no type line, only the count and the indices.
    fem::EleLine2 line(2, {&nodes[0], &nodes[1]});
    std::ostringstream lineOut;
    line.print(lineOut);
    EXPECT_EQ(lineOut.str(), "Number of nodes 2: \nGlobal node indices: 4 7 \n");
}

// The first matrix has determinant 2 * 3 - 1 * 0.5 = 5.5. Multiplying the inverse by the original
// checks all four entries at once.
TEST(Element, InvertJacobian)
{
    Eigen::Matrix2d j;
    j << 2.0, 1.0, 0.5, 3.0;
    Eigen::Matrix2d inv;
    double det = 0.0;
    fem::invertJacobian2x2(j, inv, det);
    EXPECT_DOUBLE_EQ(det, 5.5);
    EXPECT_TRUE((inv * j).isApprox(Eigen::Matrix2d::Identity(), 1e-14));
    // Below the threshold the LU path still inverts a tiny but regular matrix.
    j << 1e-7, 0.0, 0.0, 1e-7;
    fem::invertJacobian2x2(j, inv, det);
    EXPECT_NEAR(det, 1e-14, 1e-28);
    // The exact inverse entry is 1 / 1e-7 = 1e7, so the absolute tolerance of 1e-3 is a relative
    // one of 1e-10.
    EXPECT_NEAR(inv(0, 0), 1e7, 1e-3);
    EXPECT_NEAR(inv(1, 1), 1e7, 1e-3);
}

// The cache is empty at first and takes ownership of the matrix it is given. A second call
// replaces the first matrix, and the different sizes, 3x3 and then 2x2, show which one is held.
TEST(Element, CachedStiffnessMatrixIsReplaced)
{
    Fixture f = makeAffine(EleType::TRI3, 1, 0, 0, 1);
    EXPECT_EQ(f.element->getCachedStiffnessMatrix(), nullptr);
    f.element->setCachedStiffnessMatrix(std::make_unique<Eigen::MatrixXd>(Eigen::MatrixXd::Ones(3, 3)));
    f.element->setCachedStiffnessMatrix(std::make_unique<Eigen::MatrixXd>(Eigen::MatrixXd::Zero(2, 2)));
    ASSERT_NE(f.element->getCachedStiffnessMatrix(), nullptr);
    EXPECT_EQ(f.element->getCachedStiffnessMatrix()->rows(), 2);
}

} // namespace
