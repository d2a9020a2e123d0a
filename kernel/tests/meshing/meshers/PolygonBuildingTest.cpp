/*
 * Builds small planar geometries from points and edges, runs them through a mesher and checks the
 * closed polygons it traces: outline, nesting, region and name. Most cases describe their input as
 * squares, which squares() turns into points and edges and polygonsOf() hands to a new mesher, so
 * no state passes between cases. The expected areas follow from one rule: a polygon's region is
 * its ring minus its direct children. The failing cases check the error's kind and the details
 * attached to it.
 */
#include <cmath>

#include <boost/geometry.hpp>
#include <gtest/gtest.h>

#include "../TestSupport.h"
#include "meshing/meshers/MesherBaseclass.h"

namespace meshing {
namespace {

using test::catchGeometryError;
using test::info;
using test::kindOf;
using test::makeGeometry;

// Each call uses its own mesher, so a geometry can be changed and built again within one test.
std::vector<GeometryPolygon> polygonsOf(const GeometryDefinition& g)
{
    MesherBaseclass mesher;
    mesher.setGeometry(g);
    return mesher.buildPolygons();
}

// Each entry is the lower left corner and the side length. Squares share no points, even where
// they touch.
GeometryDefinition squares(const std::vector<std::array<double, 3>>& squares)
{
    std::vector<std::array<double, 2>> points;
    std::vector<std::array<int, 2>> edges;
    for (const auto& [x, y, size] : squares) {
        // Edges index into the common point list, so each square starts at the current count: the
        // second one has base 4 and edges 4-5, 5-6, 6-7 and 7-4.
        const int base = static_cast<int>(points.size());
        points.insert(points.end(), {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}});
        edges.insert(edges.end(), {{base, base + 1}, {base + 1, base + 2}, {base + 2, base + 3}, {base + 3, base}});
    }
    return makeGeometry(points, edges);
}

double area(const GeoMultiPolygon& region) { return boost::geometry::area(region); }

TEST(PolygonBuilding, OneSquareGivesOneClockwiseOuterPolygon)
{
    const auto polygons = polygonsOf(squares({{0, 0, 1}}));
    ASSERT_EQ(polygons.size(), 1u);
    const auto& p = polygons[0];
    EXPECT_TRUE(p.isOuter);
    // Four corners plus the first one repeated to close the ring.
    EXPECT_EQ(p.nodes.size(), 5u);
    EXPECT_EQ(p.nodes.front(), p.nodes.back());
    EXPECT_GT(boost::geometry::area(p.ring), 0.0); // positive: clockwise for the library
    EXPECT_DOUBLE_EQ(area(p.region), 1.0);
    EXPECT_EQ(p.edges.size(), 4u);
}

TEST(PolygonBuilding, ContainmentRegionsAndDirectRelations)
{
    // three nested squares
    const auto polygons = polygonsOf(squares({{0, 0, 10}, {2, 2, 6}, {4, 4, 2}}));
    ASSERT_EQ(polygons.size(), 3u);
    // Finds a polygon by its ring area, so the test doesn't depend on the order of the result. The
    // ring ignores holes, which keeps 100, 36 and 4 distinct; the area is signed, so a
    // counterclockwise ring would give -1 here.
    const auto bySize = [&](double a) {
        for (std::size_t i = 0; i < polygons.size(); ++i) {
            if (std::abs(boost::geometry::area(polygons[i].ring) - a) < 1e-9) {
                return static_cast<int>(i);
            }
        }
        return -1;
    };
    const int outer = bySize(100), middle = bySize(36), inner = bySize(4);
    ASSERT_GE(outer, 0);
    ASSERT_GE(middle, 0);
    ASSERT_GE(inner, 0);
    EXPECT_TRUE(polygons[outer].isOuter);
    EXPECT_FALSE(polygons[middle].isOuter);
    // Children and parents are direct relations only, so the innermost square is missing here,
    // while contained and containers count every level.
    EXPECT_EQ(polygons[outer].children, std::vector<int>{middle});
    EXPECT_EQ(polygons[middle].children, std::vector<int>{inner});
    EXPECT_EQ(polygons[inner].parents, std::vector<int>{middle});
    EXPECT_EQ(polygons[inner].containers.size(), 2u);
    EXPECT_EQ(polygons[outer].contained.size(), 2u);
    EXPECT_DOUBLE_EQ(area(polygons[outer].region), 64.0); // square with a square hole
    ASSERT_EQ(polygons[outer].region.size(), 1u);
    EXPECT_EQ(polygons[outer].region[0].inners().size(), 1u);
    // Only the direct child is cut out: 36 - 4 = 32, as 100 - 36 = 64 for the outer square.
    EXPECT_DOUBLE_EQ(area(polygons[middle].region), 32.0);
    EXPECT_DOUBLE_EQ(area(polygons[inner].region), 4.0);
}

TEST(PolygonBuilding, DividedSquareGivesTwoFacesAndTheOutline)
{
    // Edge 1-4 splits a 2 x 1 rectangle into two unit squares. It belongs to both faces but not to
    // the outline, which keeps the six outer edges.
    GeometryDefinition g = makeGeometry({{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}},
                                        {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}, {1, 4}});
    const auto polygons = polygonsOf(g);
    ASSERT_EQ(polygons.size(), 3u);
    int outlines = 0;
    for (const auto& p : polygons) {
        if (p.isOuter) {
            ++outlines;
            EXPECT_EQ(p.children.size(), 2u);
            // The two faces fill the outline completely: 2 - 1 - 1 = 0.
            EXPECT_NEAR(area(p.region), 0.0, 1e-12);
            EXPECT_EQ(p.edges.size(), 6u);
        } else {
            EXPECT_DOUBLE_EQ(area(p.region), 1.0);
            EXPECT_EQ(p.edges.size(), 4u);
        }
    }
    EXPECT_EQ(outlines, 1);
}

TEST(PolygonBuilding, SubdomainPointsNameTheRegionThatHoldsThem)
{
    GeometryDefinition g = squares({{0, 0, 10}, {2, 2, 2}});
    // "metal" lies in the small square and "active" between the two. "edge" sits on the small
    // square's left side and "plain" has 0 in its second field; neither names a region nor causes
    // a conflict.
    g.namedVertices = {{"metal", 1, 3, 3, 0}, {"active", 1, 8, 8, 0}, {"edge", 1, 2, 3, 0}, {"plain", 0, 9, 9, 0}};
    const auto polygons = polygonsOf(g);
    ASSERT_EQ(polygons.size(), 2u);
    for (const auto& p : polygons) {
        EXPECT_EQ(p.name, p.isOuter ? "active" : "metal");
    }

    // This second point falls in the region already named "metal", and the error carries that
    // earlier name.
    g.namedVertices.push_back({"second", 1, 3.5, 3.5, 0});
    const auto e = catchGeometryError([&] { polygonsOf(g); });
    ASSERT_TRUE(e);
    EXPECT_EQ(kindOf(*e), 22);
    EXPECT_EQ(info<VANTOExceptionString>(*e), "metal");
    EXPECT_TRUE(info<VANTOExceptionPoint3X>(*e).has_value());
}

TEST(PolygonBuilding, FreeEndMakesTracingFail)
{
    GeometryDefinition g = squares({{0, 0, 1}});
    // One edge ties the new vertex to corner (1, 1) and nothing leads on from it, so the error
    // reports the dead end at (3, 3).
    g.vertices.push_back({4, 3, 3, 0});
    g.edges.push_back({4, {2, 4}});
    const auto e = catchGeometryError([&] { polygonsOf(g); });
    ASSERT_TRUE(e);
    EXPECT_EQ(kindOf(*e), 4);
    EXPECT_STREQ(e->what(), "Can't complete polygon");
    EXPECT_EQ(info<VANTOExceptionPoint1X>(*e), 3.0);
    EXPECT_EQ(info<VANTOExceptionPoint1Y>(*e), 3.0);
}

TEST(PolygonBuilding, ManyPolygonsUseTheSpatialIndexWithTheSameResult)
{
    // a 12 x 12 grid of separate squares inside one frame: 145 polygons
    std::vector<std::array<double, 3>> list{{-1, -1, 40}};
    for (int i = 0; i < 12; ++i) {
        for (int j = 0; j < 12; ++j) {
            list.push_back({i * 3.0, j * 3.0, 1.0});
        }
    }
    const auto polygons = polygonsOf(squares(list));
    ASSERT_EQ(polygons.size(), 145u);
    int outer = 0;
    for (const auto& p : polygons) {
        if (p.isOuter) {
            ++outer;
            EXPECT_EQ(p.children.size(), 144u);
            EXPECT_NEAR(area(p.region), 1600.0 - 144.0, 1e-9);
        } else {
            EXPECT_EQ(p.parents.size(), 1u);
            EXPECT_TRUE(p.children.empty());
        }
    }
    EXPECT_EQ(outer, 1);
}

} // namespace
} // namespace meshing
