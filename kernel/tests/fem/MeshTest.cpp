/*
 * Checks the mesh container, the index tables its nodes hold and its edge searches against values
 * worked out by hand. Most meshes here are filled directly through the node and element lists; the
 * area and edge tests start from one shared unit square. The mesh owns nodes and elements, while
 * elements and search results refer to nodes by raw pointer, so the results are compared by
 * address. Numbering a quantity writes indices into the nodes, and the later lookups read them
 * back by the pair of equation type and quantity. Failure paths are checked through the exact
 * message text.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>

#include "../support/MessageOf.h"
#include "fem/EleLine2.h"
#include "fem/EleQuad4.h"
#include "fem/EleTri3.h"
#include "fem/Mesh.h"
#include "fem/Vocabulary.h"

namespace {

using fem::BlockData;
using fem::Mesh;

// Unit square split into two triangles, nodes 0 (0,0) 1 (1,0) 2 (1,1) 3 (0,1), four boundary lines.
std::shared_ptr<Mesh> unitSquare(fem::MeshIdentifier id = fem::TopElectrode)
{
    // The mesh owns its nodes through unique pointers, so the raw pointers handed to elements stay
    // valid while the node list grows.
    auto mesh = std::make_shared<Mesh>("TopElectrode", id);
    const double xy[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i)
        mesh->getNodes().push_back(std::make_unique<fem::Node>(i, xy[i][0], xy[i][1], 0.0));
    // Must run after the node loop, because it indexes the filled list.
    auto n = [&](int i) { return mesh->getNodes()[i].get(); };
    // Both triangles run counter-clockwise and share the diagonal 0-2, each with area 0.5.
    mesh->getElements().push_back(std::make_unique<fem::EleTri3>(2, std::vector<fem::Node*>{n(0), n(1), n(2)}));
    mesh->getElements().push_back(std::make_unique<fem::EleTri3>(2, std::vector<fem::Node*>{n(0), n(2), n(3)}));
    // The modulo closes the loop: for i = 3 the line runs from node 3 back to node 0. Line i
    // therefore starts at node i, which the edge tests use to pick lines by number.
    for (int i = 0; i < 4; ++i)
        mesh->getBoundaryElements().push_back(
            std::make_unique<fem::EleLine2>(2, std::vector<fem::Node*>{n(i), n((i + 1) % 4)}));
    return mesh;
}

// The second argument is the first free index and the return value the next one. Three nodes from
// 5 get 5, 6 and 7, so 8 comes back.
TEST(Mesh, NumbersAQuantityOnEveryNode)
{
    Mesh mesh("m", fem::TopElectrode);
    for (int i = 0; i < 3; ++i)
        mesh.getNodes().push_back(std::make_unique<fem::Node>(i, i, 0, 0));
    EXPECT_EQ(mesh.getNumberOfDofs(), 0u);
    EXPECT_EQ(mesh.addSolutionQuantity(
                  {fem::TopElectrode, fem::PdeType::ElectricTransfer, fem::SolutionQuantity::Potential}, 5),
              8u);
    for (int i = 0; i < 3; ++i) {
        const auto indices =
            mesh.getNodes()[i]->getDofIndices(fem::PdeType::ElectricTransfer, fem::SolutionQuantity::Potential);
        EXPECT_EQ(std::vector<std::int32_t>(indices.begin(), indices.end()), (std::vector<std::int32_t>{5 + i}));
    }
    // Counts the numbered unknowns, three nodes times one quantity, and not the highest index,
    // which is 7 here.
    EXPECT_EQ(mesh.getNumberOfDofs(), 3u);
    // Starting at 3 gives the nodes 3, 4 and 5. Index 5 is already the potential of node 0, and
    // the mesh accepts the overlap: choosing disjoint ranges is left to the caller.
    mesh.addSolutionQuantity({fem::TopElectrode, fem::PdeType::ThermalTransfer, fem::SolutionQuantity::Temperature}, 3);
    EXPECT_EQ(mesh.getNumberOfDofs(), 6u);
    EXPECT_EQ(mesh.getNodes()[2]->getDofIndices(fem::PdeType::ThermalTransfer, fem::SolutionQuantity::Temperature)[0],
              5);

    // Both halves of each pair looked up here do not belong together in the table: potential was
    // numbered under electric transfer and temperature under thermal transfer. A match on one half
    // must not be enough.
    EXPECT_EQ(messageOf<std::out_of_range>([&] {
                  mesh.getNodes()[0]->getDofIndices(fem::PdeType::ElectricTransfer, fem::SolutionQuantity::Temperature);
              }),
              "flat_map::at key not found");
    EXPECT_EQ(messageOf<std::out_of_range>(
                  [&] { mesh.getNodes()[0]->getDofIndices(fem::PdeType::None, fem::SolutionQuantity::Potential); }),
              "flat_map::at key not found");
}

// Renumbering a pair, in place or by rebuilding the table, must keep every other pair's indices.
TEST(Mesh, NodeKeepsEachPairsIndicesAcrossRenumbering)
{
    using fem::PdeType;
    using fem::SolutionQuantity;
    using Key = std::pair<PdeType, SolutionQuantity>;
    // The four pairs share halves with one another, so a table that compared just the equation
    // type or just the quantity would return a wrong list.
    const Key ep{PdeType::ElectricTransfer, SolutionQuantity::Potential};
    const Key tt{PdeType::ThermalTransfer, SolutionQuantity::Temperature};
    const Key et{PdeType::ElectricTransfer, SolutionQuantity::Temperature};
    const Key np{PdeType::None, SolutionQuantity::Potential};
    const struct {
        Key key;
        std::vector<std::int32_t> indices;
    } steps[] = {
        {ep, {4}},       {tt, {9}},  {ep, {5}},                    // inline, same count in place
        {ep, {1, 2, 3}},                                           // rebuilt, still inline, the other pair moves up
        {et, {7, 8}},    {np, {0}},                                // past the inline table
        {et, {6}},       {ep, {10}}, {tt, {11, 12, 13}}, {np, {}}, // renumbered with other counts
    };
    // One node goes through the whole sequence, so each step starts from the table layout left by
    // the steps before it.
    fem::Node node(0, 0, 0, 0);
    std::map<Key, std::vector<std::int32_t>> expected;
    for (const auto& step : steps) {
        node.setDofIndices(step.key.first, step.key.second, step.indices);
        // Holds the latest list per pair. After each step the inner loop reads back all pairs set
        // so far, so a shift that damages a neighbour shows at the step that caused it. The last
        // step stores an empty list, which must read back as empty and not throw.
        expected[step.key] = step.indices;
        for (const auto& [key, indices] : expected) {
            const auto got = node.getDofIndices(key.first, key.second);
            EXPECT_EQ(std::vector<std::int32_t>(got.begin(), got.end()), indices)
                << "pair " << static_cast<int>(key.first) << "/" << static_cast<int>(key.second);
        }
    }

    // A new node has no indices until the first call. The overload used next takes a first index
    // and a count, so 40 and 3 stand for 40, 41, 42.
    fem::Node fresh(1, 0, 0, 0);
    EXPECT_FALSE(fresh.hasDofIndices());
    fresh.setDofIndices(PdeType::ThermalTransfer, SolutionQuantity::Temperature, 40, 3);
    const auto got = fresh.getDofIndices(PdeType::ThermalTransfer, SolutionQuantity::Temperature);
    EXPECT_EQ(std::vector<std::int32_t>(got.begin(), got.end()), (std::vector<std::int32_t>{40, 41, 42}));
    // 258 has the low byte 2. If the key were cut to eight bits it would be taken for the
    // enumerator with value 2, so the lookup has to refuse it.
    EXPECT_EQ(messageOf<std::out_of_range>(
                  [&] { fresh.getDofIndices(static_cast<PdeType>(256 + 2), SolutionQuantity::Temperature); }),
              "flat_map::at key not found");
}

// A rejected quantity must leave neither a dimension entry nor node indices behind, so the check
// has to come before the first write.
TEST(Mesh, RejectsAnUnknownQuantityAndKeepsItsState)
{
    Mesh mesh("m", fem::TopElectrode);
    mesh.getNodes().push_back(std::make_unique<fem::Node>(0, 0, 0, 0));
    EXPECT_EQ(messageOf<std::out_of_range>([&] {
                  mesh.addSolutionQuantity(
                      {fem::TopElectrode, fem::PdeType::ElectricTransfer, fem::SolutionQuantity::None}, 0);
              }),
              "invalid map<K, T> key");
    EXPECT_TRUE(mesh.getQuantityDimensions().empty());
    EXPECT_FALSE(mesh.getNodes()[0]->hasDofIndices());

    // With no nodes the next free index equals the start, 7, yet the quantity is still registered
    // with dimension 1.
    Mesh empty("e", fem::BottomElectrode);
    EXPECT_EQ(empty.addSolutionQuantity(
                  {fem::BottomElectrode, fem::PdeType::ElectricTransfer, fem::SolutionQuantity::Potential}, 7),
              7u);
    EXPECT_EQ(empty.getQuantityDimensions().at(fem::SolutionQuantity::Potential), 1u);
    EXPECT_EQ(empty.getTotalArea(), 0.0);
}

// The exact comparisons hold because the coordinates are stored and returned without arithmetic.
// Index 3 is the first one past the valid range.
TEST(Mesh, NodeCoordinatesAndOppositeIdentifiers)
{
    fem::Node node(3, 1.5, -2.0, 0.25);
    EXPECT_EQ(node.getCoordinate(0), 1.5);
    EXPECT_EQ(node.getCoordinate(1), -2.0);
    EXPECT_EQ(node.getCoordinate(2), 0.25);
    EXPECT_EQ(messageOf<std::out_of_range>([&] { node.getCoordinate(3); }),
              "index for node coordinates is out of range (3), expected [0..2]");
    EXPECT_EQ(fem::getOppositeMeshIdentifier(fem::TopElectrode), fem::BottomElectrode);
    EXPECT_EQ(fem::getOppositeMeshIdentifier(fem::BottomElectrode), fem::TopElectrode);
    for (int bad : {0, 3, -1})
        EXPECT_EQ(messageOf<std::invalid_argument>(
                      [&] { fem::getOppositeMeshIdentifier(static_cast<fem::MeshIdentifier>(bad)); }),
                  "invalid mesh identifier, no opposite mesh defined");
}

// Two triangles of 0.5 add up to 1.0. The quantity is added before printing, since the last two
// lines of the text depend on it.
TEST(Mesh, AreaAndStatistics)
{
    auto mesh = unitSquare();
    EXPECT_DOUBLE_EQ(mesh->getTotalArea(), 1.0);
    mesh->addSolutionQuantity({fem::TopElectrode, fem::PdeType::ElectricTransfer, fem::SolutionQuantity::Potential}, 0);
    std::ostringstream out;
    mesh->printStatistics(out);
    EXPECT_EQ(out.str(), ":: Number of elements = 2\n"
                         ":: Number of boundary elements = 4\n"
                         ":: Number of nodes = 4\n"
                         ":: Number of solution quantities = 1\n"
                         ":: Dimension of solution quantity 1 = 1\n");
}

TEST(Mesh, FindBoundaryEdgeElements)
{
    auto mesh = unitSquare();
    auto n = [&](int i) { return mesh->getNodes()[i].get(); };
    // Bottom edge: element 0 has nodes 0 and 1 on it, element 1 only node 0.
    auto bottom = mesh->findBoundaryEdgeElements({n(0), n(1)});
    // Sharing one node with the given set is not enough for a record, which is why element 1 drops
    // out.
    ASSERT_EQ(bottom.size(), 1u);
    EXPECT_EQ(bottom[0].boundaryElement, mesh->getBoundaryElements()[0].get());
    EXPECT_EQ(bottom[0].element, mesh->getElements()[0].get());
    EXPECT_EQ(bottom[0].nodesOnBoundary, (std::vector<fem::Node*>{n(0), n(1)}));
    EXPECT_EQ(bottom[0].nodesOffBoundary, (std::vector<fem::Node*>{n(2)}));

    // The diagonal 0-2 touches both triangles but has no line element.
    auto diagonal = mesh->findBoundaryEdgeElements({n(0), n(2)});
    // Records follow the element order. An edge without a line element still gives records, with a
    // null boundary element, so callers have to test that pointer.
    ASSERT_EQ(diagonal.size(), 2u);
    EXPECT_EQ(diagonal[0].boundaryElement, nullptr);
    EXPECT_EQ(diagonal[1].element, mesh->getElements()[1].get());

    // Every node of a triangle on: no off node, no record.
    EXPECT_TRUE(mesh->findBoundaryEdgeElements({n(0), n(1), n(2), n(3)}).empty());

    // The duplicate lists its nodes in reverse and still matches, so direction plays no part. Two
    // lines on one edge are ambiguous and raise an error.
    mesh->getBoundaryElements().push_back(std::make_unique<fem::EleLine2>(2, std::vector<fem::Node*>{n(1), n(0)}));
    EXPECT_EQ(messageOf<std::runtime_error>([&] {
                  mesh->findBoundaryEdgeElements({n(0), n(1)});
              }),
              "Found 2 linear boundary elements (should be 1)");
}

TEST(Mesh, FindConditionEdgeElements)
{
    auto mesh = unitSquare();
    auto n = [&](int i) { return mesh->getNodes()[i].get(); };
    fem::Element* right = mesh->getBoundaryElements()[1].get(); // 1-2
    fem::Element* top = mesh->getBoundaryElements()[2].get();   // 2-3
    // Starts from line elements instead of nodes and finds the triangle that contains both ends of
    // each.
    auto matches = mesh->findConditionEdgeElements({right, top});
    ASSERT_EQ(matches.size(), 2u);
    EXPECT_EQ(matches[0].element, mesh->getElements()[0].get());
    EXPECT_EQ(matches[0].boundaryElement, right);
    EXPECT_EQ(matches[0].nodesOnBoundary, (std::vector<fem::Node*>{n(1), n(2)}));
    EXPECT_EQ(matches[0].nodesOffBoundary, (std::vector<fem::Node*>{n(0)}));
    EXPECT_EQ(matches[1].element, mesh->getElements()[1].get());
    EXPECT_EQ(matches[1].boundaryElement, top);
    EXPECT_EQ(matches[1].nodesOffBoundary, (std::vector<fem::Node*>{n(0)}));
}

} // namespace
