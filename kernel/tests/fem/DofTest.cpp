/*
 * Checks how Dof maps a solver block, mesh, equation and quantity to positions in one global
 * solution vector. Meshes with nodes but no elements are enough, because the numbering depends on
 * node counts and on the solver block structure. Each Dof must be initialized with both before
 * lookups or insertions. Local indices count within a solver block and global ones over the whole
 * vector, and most expected numbers follow from global = start + local - localOffset. The final
 * test ties these offsets to the indices that numberNodes leaves at the nodes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

#include "../support/MessageOf.h"
#include "fem/Dof.h"
#include "fem/DofContainers.h"
#include "fem/Mesh.h"
#include "fem/Vocabulary.h"
#include "fem/physics/SolverBlockStructure.h"

namespace {

using fem::Dof;
using fem::MeshIdentifier;
using fem::PdeType;
using fem::SolutionQuantity;

// Short names for the keys used throughout. Their numeric values appear in the expected error
// texts and data block rows below: the first of each pair is 1 and the second is 2.
constexpr auto top = MeshIdentifier::TopElectrode;
constexpr auto bottom = MeshIdentifier::BottomElectrode;
constexpr auto elec = PdeType::ElectricTransfer;
constexpr auto therm = PdeType::ThermalTransfer;
constexpr auto pot = SolutionQuantity::Potential;
constexpr auto temp = SolutionQuantity::Temperature;

// Gives both electrodes the same number of nodes, so opposite dofs pair up one to one. Without the
// bottom mesh the map simply lacks that key, which the failure tests rely on.
Dof::MeshMap meshesOf(unsigned nodes, bool withBottom = true)
{
    Dof::MeshMap meshes;
    for (MeshIdentifier id : {top, bottom}) {
        if (id == bottom && !withBottom)
            continue;
        auto mesh = std::make_shared<fem::Mesh>(id == top ? "TopElectrode" : "BottomElectrode", id);
        for (unsigned i = 0; i < nodes; ++i)
            mesh->getNodes().push_back(std::make_unique<fem::Node>(static_cast<int>(i), i, 0, 0));
        meshes[id] = mesh;
    }
    return meshes;
}

// Each electrode is a solver block of its own: local indices restart at 0, while the global ranges
// are [0,4) and [4,8).
TEST(Dof, TwoSolverBlocksOfOnePotentialEach)
{
    const auto meshes = meshesOf(4);
    Dof dof;
    dof.initialize(fem::makeSolverBlockStructure(0, 1), meshes);
    ASSERT_EQ(dof.getSolverBlocks().size(), 2u);
    EXPECT_EQ(dof.getSolverBlocks()[0].start, 0u);
    EXPECT_EQ(dof.getSolverBlocks()[0].end, 4u);
    EXPECT_EQ(dof.getSolverBlocks()[1].start, 4u);
    EXPECT_EQ(dof.getSolverBlocks()[1].end, 8u);
    EXPECT_EQ(dof.findSolutionQuantityBlock(0, top, elec, pot).localOffset, 0u);
    EXPECT_EQ(dof.findSolutionQuantityBlock(1, bottom, elec, pot).localOffset, 0u);
    EXPECT_EQ(dof.getSolutionVector()->size(), 8);
    for (unsigned l = 0; l < 4; ++l) {
        // The argument is local and the result is global. Top dof l therefore maps to 4 + l, and
        // bottom dof l maps back to l, although the opposite dof lives in another solver block.
        EXPECT_EQ(dof.getOppositeDofIndex(0, top, elec, pot, l), 4 + l);
        EXPECT_EQ(dof.getOppositeDofIndex(1, bottom, elec, pot, l), l);
    }
}

// With both potentials in one solver block, the bottom electrode starts at local offset 4, and
// local and global indices coincide.
TEST(Dof, OneSolverBlockWithBothPotentials)
{
    const auto meshes = meshesOf(4);
    Dof dof;
    dof.initialize(fem::makeSolverBlockStructure(0, 2), meshes);
    ASSERT_EQ(dof.getSolverBlocks().size(), 1u);
    EXPECT_EQ(dof.getSolverBlocks()[0].end, 8u);
    const auto& b = dof.findSolutionQuantityBlock(0, bottom, elec, pot);
    EXPECT_EQ(b.quantity, pot);
    EXPECT_EQ(b.start, 4u);
    EXPECT_EQ(b.end, 8u);
    EXPECT_EQ(b.localOffset, 4u);
    // From top, local 2 becomes 4 + 2 - 0 = 6. From bottom, local 6 first loses its own offset of
    // 4 and then lands on 0 + 2 = 2.
    EXPECT_EQ(dof.getOppositeDofIndex(0, top, elec, pot, 2), 6u);
    EXPECT_EQ(dof.getOppositeDofIndex(0, bottom, elec, pot, 6), 2u);

    Eigen::VectorXd values(8);
    values << 0, 1, 2, 3, 4, 5, 6, 7;
    dof.insertSolution(values);
    // The index passed to getValue is local to the solver block and includes the mesh offset, so
    // bottom takes 4 to 7 here and not 0 to 3.
    EXPECT_EQ(dof.getValue(0, bottom, elec, pot, 5), 5.0);
    EXPECT_EQ(dof.getValue(0, top, elec, pot, 3), 3.0);
}

// Follows a dof to another quantity at the same node, and records which error each kind of missing
// entry raises.
TEST(Dof, OtherQuantityLookups)
{
    const auto meshes = meshesOf(5);
    Dof dof;
    dof.initialize(fem::makeSolverBlockStructure(0, 3), meshes); // top potential, top temperature
    for (unsigned l = 0; l < 5; ++l)
        EXPECT_EQ(dof.getOtherSolQDofIndex(0, top, elec, pot, l, top, therm, temp), 5 + l);

    // Split over solver blocks, the target is found in whichever block holds it.
    Dof picard;
    // Four solver blocks of five dofs, in the order top potential, bottom potential, top
    // temperature, bottom temperature. Top temperature starts at 10, so local 3 gives 13; bottom
    // potential starts at 5, so local 1 gives 6.
    picard.initialize(fem::makeSolverBlockStructure(0, 5), meshes);
    EXPECT_EQ(picard.getOtherSolQDofIndex(0, top, elec, pot, 3, top, therm, temp), 13u);
    EXPECT_EQ(picard.getOtherSolQDofIndex(3, bottom, therm, temp, 1, bottom, elec, pot), 6u);
    // The numbers in this message are mesh, equation and quantity of the target that was not
    // found.
    EXPECT_EQ(messageOf<std::logic_error>([&] { dof.getOtherSolQDofIndex(0, top, elec, pot, 0, bottom, therm, temp); }),
              "Dof::getOtherSolQDofIndex: could not find opposite block (2, 2, 2");
    // Here the message carries the mesh that was passed in, 1 for top, although the entry that
    // could not be found is its bottom counterpart.
    EXPECT_EQ(messageOf<std::logic_error>([&] { dof.getOppositeDofIndex(0, top, elec, pot, 0); }),
              "Dof::getOppositeDofIndex: could not find opposite block (1, 1, 1");
    // Only the two electrodes have an opposite; another mesh identifier is refused as an invalid
    // argument.
    EXPECT_EQ(messageOf<std::invalid_argument>(
                  [&] { dof.getOppositeDofIndex(0, static_cast<MeshIdentifier>(3), elec, pot, 0); }),
              "invalid mesh identifier, no opposite mesh defined");
    EXPECT_EQ(messageOf<std::logic_error>([&] { dof.findSolutionQuantityBlock(0, bottom, elec, pot); }),
              "Dof::findSolutionQuantityBlock: could not find requested dof offset (2, 1, 1");
    // Two errors for one solver block: it holds the electric equation but no temperature under it,
    // which gives the descriptive message, whereas the thermal equation is absent altogether and
    // ends in the map key error.
    EXPECT_EQ(messageOf<std::logic_error>([&] { picard.findSolutionQuantityBlock(0, top, elec, temp); }),
              "Dof::findSolutionQuantityBlock: could not find requested dof offset (1, 1, 2");
    EXPECT_EQ(messageOf<std::out_of_range>([&] { picard.findSolutionQuantityBlock(0, top, therm, temp); }),
              "invalid map<K, T> key");
}

// Initialization must refuse an empty structure, a mesh that is absent, a mesh without nodes and a
// quantity that cannot be placed.
TEST(Dof, InitializationFailures)
{
    const auto meshes = meshesOf(3, false);
    Dof dof;
    EXPECT_EQ(
        messageOf<std::logic_error>([&] { dof.initialize(std::make_shared<fem::SolverBlockStructure>(), meshes); }),
        "Dof object has no solver blocks defined");
    // After the failed call the solution vector can still be read and has size 0.
    EXPECT_EQ(dof.getSolutionVector()->size(), 0);
    // This structure needs the bottom electrode, which the mesh map does not contain.
    EXPECT_EQ(messageOf<std::out_of_range>([&] { dof.initialize(fem::makeSolverBlockStructure(0, 2), meshes); }),
              "invalid map<K, T> key");

    // An electrode without nodes leaves an empty mesh block.
    auto emptyMeshes = meshesOf(0, false);
    Dof empty;
    EXPECT_EQ(messageOf<std::logic_error>([&] { empty.initialize(fem::makeSolverBlockStructure(0, 0), emptyMeshes); }),
              "Dof object has at least one empty mesh block");

    // Built by hand because the entry pairs an existing mesh and equation with the quantity None.
    auto bad = std::make_shared<fem::SolverBlockStructure>();
    bad->push_back(std::make_shared<fem::SolverBlock>(fem::SolverBlock{{{top, elec, SolutionQuantity::None}}}));
    EXPECT_EQ(messageOf<std::out_of_range>([&] { dof.initialize(bad, meshes); }), "invalid map<K, T> key");
}

// Covers reading and writing one solver block at a time, the two norms, and the size checks in
// front of the writes.
TEST(Dof, BlockCopiesAndNorms)
{
    const auto meshes = meshesOf(2);
    Dof dof;
    dof.initialize(fem::makeSolverBlockStructure(0, 1), meshes);
    Eigen::VectorXd block(2);
    block << 3.0, 4.0;
    // Block 1 covers global entries 2 and 3. Block 0 must stay zero, which shows that the write is
    // offset by the block start.
    dof.insertBlockSolution(1, block);
    EXPECT_EQ(dof.getBlockSolution(1), block);
    EXPECT_EQ(dof.getBlockSolution(0), Eigen::VectorXd::Zero(2));
    // For the values 3 and 4 the L2 norm is sqrt(9 + 16) = 5. The RMS norm divides by the number
    // of entries under the root: sqrt(25 / 2) = sqrt(12.5).
    EXPECT_DOUBLE_EQ(dof.getBlockSolutionL2Norm(1), 5.0);
    EXPECT_DOUBLE_EQ(dof.getBlockSolutionRmsNorm(1), std::sqrt(12.5));
    EXPECT_EQ(dof.getBlockSolutionL2Norm(0), 0.0);

    // A solver block takes exactly 2 values and the full vector exactly 4, so three values fit
    // neither call.
    EXPECT_EQ(messageOf<std::logic_error>([&] { dof.insertBlockSolution(0, Eigen::VectorXd::Ones(3)); }),
              "invalid size of block solution for insertion in Dof");
    EXPECT_EQ(messageOf<std::logic_error>([&] { dof.insertSolution(Eigen::VectorXd::Ones(3)); }),
              "invalid size of solution for insertion in Dof");
    EXPECT_EQ(dof.getBlockSolution(0), Eigen::VectorXd::Zero(2)); // nothing written
    EXPECT_EQ(messageOf<std::logic_error>([&] { dof.setSolution(Eigen::VectorXd::Ones(3)); }),
              "invalid size of solution for Dof::setSolution");
    // The rejected setSolution left the old vector of four entries in place.
    EXPECT_EQ(dof.getSolutionVector()->size(), 4);
}

// Data blocks are numbered across solver blocks, one per mesh and quantity, which gives four here
// with three dofs each.
TEST(Dof, DataBlocksAndContainers)
{
    const auto meshes = meshesOf(3);
    Dof dof;
    dof.initialize(fem::makeSolverBlockStructure(0, 7), meshes); // [tp, bp], [tt, bt]
    ASSERT_EQ(dof.getNumberOfDofDataBlocks(), 4u);
    // A row holds solver block, mesh, equation and quantity (equal numbers in these rows), global
    // start and length. The start is global: block 2 opens the second solver block and still
    // begins at 6.
    const std::int32_t expected[4][6] = {
        {0, 1, 1, 1, 0, 3}, {0, 2, 1, 1, 3, 3}, {1, 1, 2, 2, 6, 3}, {1, 2, 2, 2, 9, 3}};
    for (unsigned k = 0; k < 4; ++k) {
        std::int32_t info[6];
        dof.getDofDataBlockInfo(k, info[0], info[1], info[2], info[3], info[4], info[5]);
        EXPECT_EQ(std::vector<std::int32_t>(info, info + 6), std::vector<std::int32_t>(expected[k], expected[k] + 6));
    }
    std::int32_t a, b, c, d, e, f;
    // Valid indices are 0 to 3, so 4 is the first one out of range.
    EXPECT_EQ(messageOf<std::logic_error>([&] { dof.getDofDataBlockInfo(4, a, b, c, d, e, f); }),
              "Dof::getDofDataBlockInfo: could not find requested index 4");

    Eigen::VectorXd values(12);
    // Each entry equals its global index, so the container contents reveal directly which range
    // was copied.
    for (int i = 0; i < 12; ++i)
        values[i] = i;
    dof.insertSolution(values);
    // Solver block 1 holds the two temperatures and yields one container per electrode, with
    // entries 6 to 8 for top and 9 to 11 for bottom. The solver block index becomes the suffix of
    // the name.
    const auto containers = fem::createBlockContainers(dof, 1);
    ASSERT_EQ(containers.size(), 2u);
    EXPECT_EQ(containers[0]->name, "Temperature_1");
    EXPECT_EQ(containers[0]->quantityIdentifier, storage::QuantityIdentifier(1, 2, 0));
    EXPECT_EQ(containers[0]->meshDataType, 1);
    EXPECT_EQ(containers[0]->meshId, 1);
    EXPECT_EQ(containers[0]->pdeType, 2);
    EXPECT_EQ(containers[0]->fieldValues, (std::vector<double>{6, 7, 8}));
    EXPECT_EQ(containers[1]->meshId, 2);
    EXPECT_EQ(containers[1]->fieldValues, (std::vector<double>{9, 10, 11}));
    EXPECT_EQ(fem::createBlockContainers(dof, 0)[0]->name, "Potential_0");
}

} // namespace

namespace {

// The offsets, the block look-ups and the nodes' index lists are one numbering.
TEST(Dof, OffsetsAgreeWithBlocksOppositesAndNodes)
{
    // The mesh map is shared by both calls below: initialize sets up the offsets in the Dof, while
    // the static numberNodes writes indices into the nodes. Both need the same structure, or the
    // comparison would be meaningless.
    const auto meshes = meshesOf(3);
    const auto structure = fem::makeSolverBlockStructure(0, 7); // [tp, bp], [tt, bt]
    Dof dof;
    dof.initialize(structure, meshes);
    Dof::numberNodes(structure, meshes);
    for (unsigned b = 0; b < 2; ++b) {
        const PdeType pde = b == 0 ? elec : therm;
        const SolutionQuantity q = b == 0 ? pot : temp;
        for (MeshIdentifier m : {top, bottom}) {
            // findOffsets answers a missing combination with a null pointer, where
            // findSolutionQuantityBlock throws. The assertion also guards the dereferences that
            // follow.
            const Dof::Offsets* o = dof.findOffsets(b, m, pde, q);
            ASSERT_NE(o, nullptr);
            const auto& block = dof.findSolutionQuantityBlock(b, m, pde, q);
            EXPECT_EQ(o->start, block.start);
            ASSERT_TRUE(o->hasOpposite);
            for (std::uint32_t k = 0; k < 3; ++k) {
                // The index stored at the node is local to the solver block and includes the mesh
                // offset, while k counts nodes from 0. For solver block 1, bottom and k = 1, local
                // is 4 and both routes give 9 + 4 - 3 = 10.
                const auto local = static_cast<unsigned>(meshes.at(m)->getNodes()[k]->getDofIndices(pde, q)[0]);
                EXPECT_EQ(Dof::globalIndex(*o, k), block.start + local - block.localOffset);
                // The opposite offset is the global start of the other electrode. In the same
                // example that start is 6, so the result is 6 + 4 - 3 = 7.
                EXPECT_EQ(dof.getOppositeDofIndex(b, m, pde, q, local), o->opposite + local - o->localOffset);
            }
        }
        // Pairs each equation with the quantity of the other one, a combination the solver block
        // does not hold.
        EXPECT_EQ(dof.findOffsets(b, top, pde, b == 0 ? temp : pot), nullptr);
    }
    // The structure has solver blocks 0 and 1; an index past the end also returns null.
    EXPECT_EQ(dof.findOffsets(2, top, elec, pot), nullptr);
}

} // namespace
