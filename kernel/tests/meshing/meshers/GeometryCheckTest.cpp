/*
 * Feeds small hand-made outlines to MesherBaseclass and checks which fault it reports, if any. Two
 * helpers turn a thrown VANTOException into an optional, one around checkEdges and one around
 * buildGeometry, so that tables of cases can compare fault numbers, with 0 for success. Other
 * tests read the coordinates an exception carries, call validatePolygons on polygons filled in by
 * hand, and time the build on grids of thousands of edges.
 */
#include <chrono>

#include <gtest/gtest.h>

#include "../TestSupport.h"
#include "meshing/meshers/MesherBaseclass.h"

namespace meshing {
namespace {

using test::catchGeometryError;
using test::info;
using test::kindOf;
using test::makeGeometry;

// Each call uses a fresh mesher, so no state passes between cases. The exception is returned by
// value because the caller reads it after the catch block has ended; an exception of another type
// is not caught here and fails the test.
std::optional<VANTOException> checkEdgesOf(const GeometryDefinition& g)
{
    MesherBaseclass mesher;
    mesher.setGeometry(g);
    try {
        mesher.checkEdges();
    } catch (const VANTOException& e) {
        return e;
    }
    return std::nullopt;
}

TEST(GeometryChecks, EdgeGraphFaultsTable)
{
    struct Case {
        std::string name;
        GeometryDefinition geometry;
        int kind; // 0: passes
    };
    // makeGeometry is given two nodes per edge, so the edges with three nodes and with one get
    // their node lists overwritten afterwards.
    GeometryDefinition threeNodes = makeGeometry({{0, 0}, {1, 0}, {1, 1}}, {{0, 1}, {1, 2}});
    threeNodes.edges[0].nodes = {0, 1, 2};
    GeometryDefinition oneNode = makeGeometry({{0, 0}, {1, 0}}, {{0, 1}});
    oneNode.edges[0].nodes = {0};
    // The two "vertex off" rows bracket the touching tolerance: a vertex 1e-9 above the edge
    // counts as lying on it (18), one 1e-7 above does not. "cross before duplicate" holds both
    // faults, as edge 1-0 repeats 0-1, and fixes that the crossing is the one reported.
    const std::vector<Case> cases = {
        {"cross", makeGeometry({{0, 0}, {2, 2}, {0, 2}, {2, 0}}, {{0, 1}, {2, 3}}), 11},
        {"shared end", makeGeometry({{0, 0}, {1, 1}, {2, 0}}, {{0, 1}, {1, 2}}), 0},
        {"T junction", makeGeometry({{0, 0}, {2, 0}, {1, 0}, {1, 1}}, {{0, 1}, {2, 3}}), 18},
        {"three nodes", threeNodes, 16},
        {"one node", oneNode, 16},
        {"reversed duplicate", makeGeometry({{0, 0}, {1, 0}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}, {{3, 5}, {5, 3}}), 17},
        {"same duplicate", makeGeometry({{0, 0}, {1, 0}}, {{0, 1}, {0, 1}}), 17},
        {"cross before duplicate", makeGeometry({{0, 0}, {2, 2}, {0, 2}, {2, 0}}, {{0, 1}, {2, 3}, {1, 0}}), 11},
        {"vertex 1e-9 off", makeGeometry({{0, 0}, {1, 0}, {0.5, 1e-9}, {0.5, 1}}, {{0, 1}, {2, 3}}), 18},
        {"vertex 1e-7 off", makeGeometry({{0, 0}, {1, 0}, {0.5, 1e-7}, {0.5, 1}}, {{0, 1}, {2, 3}}), 0},
        {"square", makeGeometry({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{0, 1}, {1, 2}, {2, 3}, {3, 0}}), 0},
    };
    for (const auto& c : cases) {
        const auto e = checkEdgesOf(c.geometry);
        EXPECT_EQ(e ? kindOf(*e) : 0, c.kind) << c.name;
    }
}

TEST(GeometryChecks, CrossingAndTouchingReportTheirPoints)
{
    // The diagonals of a 2 x 2 square meet at (1, 1). The fallback of 0 makes a missing coordinate
    // fail the comparison.
    auto e = checkEdgesOf(makeGeometry({{0, 0}, {2, 2}, {0, 2}, {2, 0}}, {{0, 1}, {2, 3}}));
    ASSERT_TRUE(e);
    EXPECT_NEAR(info<VANTOExceptionPoint1X>(*e).value_or(0), 1.0, 1e-12);
    EXPECT_NEAR(info<VANTOExceptionPoint1Y>(*e).value_or(0), 1.0, 1e-12);

    // Point 1 is the touching vertex (1, 0); points 2 and 3 are the ends of the touched edge, (0,
    // 0) and (2, 0). All are input coordinates, so they are compared exactly, unlike the computed
    // crossing above. An empty optional never equals a number, so a missing value fails too.
    e = checkEdgesOf(makeGeometry({{0, 0}, {2, 0}, {1, 0}, {1, 1}}, {{0, 1}, {2, 3}}));
    ASSERT_TRUE(e);
    EXPECT_EQ(info<VANTOExceptionPoint1X>(*e), 1.0);
    EXPECT_EQ(info<VANTOExceptionPoint1Y>(*e), 0.0);
    EXPECT_EQ(info<VANTOExceptionPoint2X>(*e), 0.0);
    EXPECT_EQ(info<VANTOExceptionPoint3X>(*e), 2.0);
    EXPECT_EQ(info<VANTOExceptionPoint3Y>(*e), 0.0);
}

std::optional<VANTOException> buildGeometryOf(const GeometryDefinition& g)
{
    MesherBaseclass mesher;
    mesher.setGeometry(g);
    try {
        mesher.buildGeometry();
    } catch (const VANTOException& e) {
        return e;
    }
    return std::nullopt;
}

TEST(GeometryChecks, PolygonFaultsTable)
{
    struct Case {
        std::string name;
        GeometryDefinition geometry;
        int kind;
    };
    // Fault 12 is expected when no single outline surrounds the rest, whether the squares are
    // apart or share only node 2 at (1, 1). A square nested inside another passes.
    const std::vector<Case> cases = {
        {"two separate squares",
         makeGeometry({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {3, 0}, {4, 0}, {4, 1}, {3, 1}},
                      {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}}),
         12},
        {"squares touching at a corner",
         makeGeometry({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {2, 1}, {2, 2}, {1, 2}},
                      {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {2, 4}, {4, 5}, {5, 6}, {6, 2}}),
         12},
        {"square with a square inside",
         makeGeometry({{0, 0}, {3, 0}, {3, 3}, {0, 3}, {1, 1}, {2, 1}, {2, 2}, {1, 2}},
                      {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}}),
         0},
        {"triangle", makeGeometry({{0, 0}, {1, 0}, {0, 1}}, {{0, 1}, {1, 2}, {2, 0}}), 0},
    };
    for (const auto& c : cases) {
        const auto e = buildGeometryOf(c.geometry);
        EXPECT_EQ(e ? kindOf(*e) : 0, c.kind) << c.name;
    }
}

TEST(GeometryChecks, ValidatePolygonsRefusesInvalidRingsAndTouchingOuterBoundary)
{
    MesherBaseclass mesher;
    GeometryPolygon bowtie;
    bowtie.isOuter = true;
    // The sides (0, 0)-(2, 2) and (2, 0)-(0, 2) cross at (1, 1). Ring and node list both repeat
    // their first entry at the end to close the loop.
    bowtie.ring = {{0, 0}, {2, 2}, {2, 0}, {0, 2}, {0, 0}};
    bowtie.region.resize(1);
    bowtie.region[0].outer() = bowtie.ring;
    bowtie.nodes = {0, 1, 2, 3, 0};
    auto e = catchGeometryError([&] { mesher.validatePolygons({bowtie}); });
    ASSERT_TRUE(e);
    EXPECT_EQ(kindOf(*e), 14);
    // rfind with position 0 matches only at the start, so this tests the prefix and leaves the
    // rest of the message open.
    EXPECT_EQ(info<VANTOExceptionString>(*e).value_or("").rfind("Geometry has invalid self-intersections", 0), 0u);

    // The copy keeps isOuter and the single region; ring, region outline and nodes must be
    // replaced together so that they describe the same shape. The spike runs from (1, 2) to (1, 3)
    // and back.
    GeometryPolygon spike = bowtie;
    spike.ring = {{0, 0}, {0, 2}, {1, 2}, {1, 3}, {1, 2}, {2, 2}, {2, 0}, {0, 0}};
    spike.region[0].outer() = spike.ring;
    spike.nodes = {0, 1, 2, 3, 2, 4, 5, 0}; // passes the ring test, then touches node 2 twice
    e = catchGeometryError([&] { mesher.validatePolygons({spike}); });
    ASSERT_TRUE(e);
    EXPECT_EQ(kindOf(*e), 15);

    // With no polygons there is no outer one either, which is fault 13.
    e = catchGeometryError([&] { mesher.validatePolygons({}); });
    ASSERT_TRUE(e);
    EXPECT_EQ(kindOf(*e), 13);
}

TEST(GeometryChecks, ThousandsOfEdgesStayFast)
{
    // a 40 x 40 grid of separate squares: 6400 edges, 1600 polygons plus a frame
    std::vector<std::array<double, 2>> points{{-1, -1}, {200, -1}, {200, 200}, {-1, 200}};
    // The frame surrounds all the squares. Without it they would be separate outlines, refused
    // with 12 as in the polygon table.
    std::vector<std::array<int, 2>> edges{{0, 1}, {1, 2}, {2, 3}, {3, 0}};
    for (int i = 0; i < 40; ++i) {
        for (int j = 0; j < 40; ++j) {
            // Must be read before the insert below: it is the index of the square's first corner,
            // from which its four edges are numbered.
            const int b = static_cast<int>(points.size());
            // Squares of side 1 at a spacing of 5 never touch, and the last one ends at 39 * 5 + 1
            // = 196, inside the frame's 200.
            const double x = i * 5.0, y = j * 5.0;
            points.insert(points.end(), {{x, y}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}});
            edges.insert(edges.end(), {{b, b + 1}, {b + 1, b + 2}, {b + 2, b + 3}, {b + 3, b}});
        }
    }
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(buildGeometryOf(makeGeometry(points, edges)));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A loose bound: it catches running time that explodes with the edge count, not small
    // slowdowns.
    EXPECT_LT(seconds, 10.0);
}

} // namespace
} // namespace meshing

namespace meshing {
namespace {

TEST(GeometryChecks, ConnectedGridOfThousandsOfEdgesStaysFast)
{
    // 40 x 40 cells sharing their sides: 3280 edges, every inner node of degree 4
    constexpr int n = 40;
    std::vector<std::array<double, 2>> points;
    for (int i = 0; i <= n; ++i) {
        for (int j = 0; j <= n; ++j) {
            points.push_back({double(i), double(j)});
        }
    }
    std::vector<std::array<int, 2>> edges;
    // Must match the order in which the points were pushed, with j running fastest: at(1, 0) is
    // 41, the first point of the second column.
    const auto at = [](int i, int j) { return i * (n + 1) + j; };
    for (int i = 0; i <= n; ++i) {
        for (int j = 0; j < n; ++j) {
            // Swapping the arguments gives the edges of the other direction in the same loop: 41 *
            // 40 = 1640 of each, 3280 together. No edge is added twice, which would be fault 17.
            edges.push_back({at(i, j), at(i, j + 1)});
            edges.push_back({at(j, i), at(j + 1, i)});
        }
    }
    const auto start = std::chrono::steady_clock::now();
    MesherBaseclass mesher;
    mesher.setGeometry(makeGeometry(points, edges));
    EXPECT_NO_THROW(mesher.buildGeometry());
    const auto polygons = mesher.buildPolygons();
    // One polygon per cell plus the outline around them: 1600 + 1 = 1601.
    EXPECT_EQ(polygons.size(), std::size_t(n * n + 1));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 10.0);
}

} // namespace
} // namespace meshing
