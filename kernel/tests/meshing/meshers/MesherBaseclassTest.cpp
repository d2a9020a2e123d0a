/*
 * Checks the look-ups and state of MesherBaseclass on small geometries, mostly by calling single
 * methods with hand-filled polygons and indices instead of running the whole build. The tests
 * cover the refinement state, node order in a ring, groups of edges and nodes, the edge picked for
 * each polygon, and domain numbers. Expected failures are caught as exceptions and told apart by
 * their kind number.
 */
#include <gtest/gtest.h>

#include "../TestSupport.h"
#include "meshing/meshers/MesherBaseclass.h"

namespace meshing {
namespace {

using test::catchGeometryError;
using test::kindOf;
using test::makeGeometry;

TEST(MesherBaseclass, StartsEmptyAndCopiesTheWholeRefinementState)
{
    MesherBaseclass mesher;
    EXPECT_EQ(mesher.geometry(), GeometryDefinition());
    EXPECT_FALSE(mesher.refinementDefinition().refinedStep);
    EXPECT_TRUE(mesher.refinementDefinition().mesherText.empty());

    MeshRefinementDefinition state;
    state.refinedStep = true;
    state.stepIndex = 2;
    state.refinementIterations = 3;
    state.nodeCoordinates = {{1.0, 2.0}};
    state.previousNodeCoordinates = {{3.0, 4.0}, {5.0, 6.0}};
    state.blockSolutions = {Eigen::VectorXd::Constant(2, 7.0)};
    state.targetSizes = {0.5};
    state.mesherText = "mesh";
    mesher.setRefinementDefinition(state);
    // Changing the source after handing it over shows that the mesher holds its own copy; the text
    // read back below must still be "mesh".
    state.mesherText = "changed later";
    const auto& copy = mesher.refinementDefinition();
    EXPECT_TRUE(copy.refinedStep);
    EXPECT_EQ(copy.stepIndex, 2);
    EXPECT_EQ(copy.refinementIterations, 3);
    EXPECT_EQ(copy.previousNodeCoordinates.size(), 2u);
    EXPECT_EQ(copy.blockSolutions.at(0)(1), 7.0);
    EXPECT_EQ(copy.targetSizes, std::vector<double>{0.5});
    EXPECT_EQ(copy.mesherText, "mesh");
}

TEST(MesherBaseclass, PrecedesInRingFollowsTheRingIncludingItsClosingStep)
{
    GeometryPolygon ring;
    ring.nodes = {10, 11, 12, 10}; // A, B, C, A
    MesherBaseclass mesher;
    struct Case {
        int b, a;
        bool expected;
    };
    // The result is true when b comes directly after a. Node 10 follows 12 only through the
    // repeated entry that closes the ring. The 99 rows fix the answers for a node that is not in
    // the ring.
    const Case cases[] = {{11, 10, true}, {10, 11, false}, {10, 12, true},  {12, 10, false},
                          {12, 11, true}, {11, 12, false}, {99, 10, false}, {10, 99, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(mesher.precedesInRing(c.b, c.a, ring), c.expected) << c.b << " after " << c.a;
    }
}

TEST(MesherBaseclass, GroupQueriesTakeTheLastGroupHoldingAnEdge)
{
    MesherBaseclass mesher;
    GeometryDefinition g = makeGeometry({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{0, 1}, {1, 2}, {2, 3}, {3, 0}});
    // Edge 0 is in both "a" and "c", and edge 3 is in no group. The queries below answer with
    // positions in this list, so "c" is 2, and -1 means no group.
    g.groups = {{"a", 0, {0, 1}}, {"b", 0, {2}}, {"c", 1, {0}}};
    mesher.setGeometry(g);
    EXPECT_EQ(mesher.findGroupOfEdge(0), 2);
    EXPECT_EQ(mesher.findGroupOfEdge(1), 0);
    EXPECT_EQ(mesher.findGroupOfEdge(3), -1);
    EXPECT_EQ(mesher.groupsAtNode(1), (std::set<int>{0, 2})); // edge 0 goes to c, edge 1 to a
    // Node 3 joins edges 2 and 3; the ungrouped edge 3 adds nothing, not even -1. An unknown node
    // such as 7 gives an empty set.
    EXPECT_EQ(mesher.groupsAtNode(3), (std::set<int>{1}));
    EXPECT_EQ(mesher.groupsAtNode(7), std::set<int>{});
}

TEST(MesherBaseclass, UniqueEdgesAndTheirTwoFailures)
{
    MesherBaseclass mesher;
    GeometryPolygon outer;
    outer.isOuter = true;
    outer.edges = {0, 1, 2, 3};
    GeometryPolygon named;
    named.name = "metal";
    named.edges = {0, 1, 4};
    GeometryPolygon plain;
    plain.edges = {2, 5};
    // One edge is expected per polygon. The outer one gets 2 although the unnamed polygon also has
    // it: only 0 and 1, held by the named polygon, are passed over. The inner polygons get 4 and
    // 5, which the outer one lacks.
    EXPECT_EQ(mesher.findUniqueEdges({outer, named, plain}), (std::vector<int>{2, 4, 5}));

    // Now neither polygon has an edge of its own, and the failure of the outer one (23) is the one
    // reported.
    named.edges = {0, 1, 2, 3};
    auto e = catchGeometryError([&] { mesher.findUniqueEdges({outer, named}); });
    ASSERT_TRUE(e);
    EXPECT_EQ(kindOf(*e), 23);
    EXPECT_STREQ(e->what(), "No unique edge found for surrounding polygon");

    // An unnamed polygon takes no edge away from the outer one, so here the inner polygon fails,
    // with 24. A polygon without edges fails the same way.
    plain.edges = {1, 2};
    e = catchGeometryError([&] { mesher.findUniqueEdges({outer, plain}); });
    ASSERT_TRUE(e);
    EXPECT_EQ(kindOf(*e), 24);
    GeometryPolygon empty;
    e = catchGeometryError([&] { mesher.findUniqueEdges({outer, empty}); });
    ASSERT_TRUE(e);
    EXPECT_EQ(kindOf(*e), 24);
}

// An empty geometry passes the edge checks and yields no polygons; only the full build refuses it.
TEST(MesherBaseclass, BuildGeometryOfEmptyGeometryFailsWithNoOuterPolygon)
{
    MesherBaseclass mesher;
    EXPECT_NO_THROW(mesher.checkEdges());
    EXPECT_TRUE(mesher.buildPolygons().empty());
    const auto e = catchGeometryError([&] { mesher.buildGeometry(); });
    ASSERT_TRUE(e);
    EXPECT_EQ(kindOf(*e), 13);
}

TEST(MesherBaseclass, NodeNeighboursAndEdgeLookup)
{
    MesherBaseclass mesher;
    mesher.setGeometry(makeGeometry({{0, 0}, {1, 0}, {1, 1}}, {{0, 1}, {2, 0}, {1, 2}}));
    // Maps each node to the edges that end at it. It is written by hand and must agree with the
    // edge list above.
    MesherBaseclass::NodeEdgeIndex index{{0, {0, 1}}, {1, {0, 2}}, {2, {1, 2}}};
    EXPECT_EQ(mesher.neighbourNodes(0, index), (std::set<int>{1, 2}));
    EXPECT_EQ(mesher.findEdge(0, 2, index), 1);
    // Edge 1 is stored as 2-0 and is found in either direction; a node paired with itself gives
    // -1.
    EXPECT_EQ(mesher.findEdge(2, 0, index), 1);
    EXPECT_EQ(mesher.findEdge(0, 0, index), -1);
}

} // namespace
} // namespace meshing

namespace meshing::test {
namespace {

TEST(MesherBaseclass, PolygonDomainsFollowSubdomainGroupsAndUnmatchedNamesAreUnnamed)
{
    MesherBaseclass mesher;
    mesher.geometry().groups = {{"edge", 0, {0}}, {"a", 1, {}}, {"b", 1, {}}, {"a", 1, {}}};
    const auto ordinals = mesher.subdomainOrdinals();
    // Only the groups of type 1 are counted, from 0: a, b, a. The later "a" replaces the earlier
    // one, hence 2, and "edge" has type 0 and is left out.
    EXPECT_EQ(ordinals, (std::map<std::string, int>{{"a", 2}, {"b", 1}}));
    GeometryPolygon polygon;
    // A matched name gives its ordinal plus 2, so "a" is 2 + 2 = 4 and "b" is 1 + 2 = 3. Domain 1
    // is shared by polygons with no name or with a name that is no subdomain group.
    const std::pair<std::string, int> cases[] = {{"", 1}, {"a", 4}, {"b", 3}, {"edge", 1}, {"stray", 1}};
    for (const auto& [name, domain] : cases) {
        polygon.name = name;
        EXPECT_EQ(MesherBaseclass::polygonDomain(polygon, ordinals), domain) << name;
    }
}

} // namespace
} // namespace meshing::test
