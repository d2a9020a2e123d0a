/*
 * Builds small meshes in memory and runs a fem::Discretization over them, from numbering to
 * lookups, mesh checks and printed output. The usual path is addMesh, then setupSolverBlocks,
 * which leaves dof indices at the nodes, then initialize on the layout and on the solution map
 * before either is queried. checkMeshes and printInfo are exercised straight after addMesh.
 * Failures and console output are compared as exact text, so rewording a message breaks these
 * tests. Two geometric helper functions are checked at the end without a mesh.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "../support/MessageOf.h"
#include "fem/ConditionMap.h"
#include "fem/Discretization.h"
#include "fem/DiscretizationLayout.h"
#include "fem/Dof.h"
#include "fem/EleQuad4.h"
#include "fem/EleQuad8.h"
#include "fem/EleTri3.h"
#include "fem/Mesh.h"
#include "fem/Vocabulary.h"
#include "fem/physics/SolverBlockStructure.h"

namespace {

using fem::MeshIdentifier;
using fem::PdeType;
using fem::SolutionQuantity;

// Captures standard output while the call runs.
template <typename F>
std::string stdoutOf(F&& call)
{
    // Output is collected by swapping the stream buffer of std::cout, so it catches what the
    // process writes through std::cout while the call runs, not what goes to std::cerr or through
    // C stdio. The old buffer goes back before captured is destroyed, since std::cout must not
    // keep pointing at a dead buffer.
    std::ostringstream captured;
    std::streambuf* old = std::cout.rdbuf(captured.rdbuf());
    call();
    std::cout.rdbuf(old);
    return captured.str();
}

// A strip of n triangles over n+2 nodes.
std::shared_ptr<fem::Mesh> strip(MeshIdentifier id, int triangles)
{
    auto mesh =
        std::make_shared<fem::Mesh>(id == MeshIdentifier::TopElectrode ? "TopElectrode" : "BottomElectrode", id);
    // Integer division puts the nodes in pairs, one column per x: node 0 at (0,0), 1 at (0,1), 2
    // at (1,0), 3 at (1,1). Neighbouring triangles share two nodes, so each further triangle costs
    // one more node.
    for (int i = 0; i < triangles + 2; ++i)
        mesh->getNodes().push_back(std::make_unique<fem::Node>(i, i / 2, i % 2, 0.0));
    for (int i = 0; i < triangles; ++i) {
        // The lambda hands out raw pointers; the mesh keeps ownership of the nodes, so they must
        // all exist before the first element is built.
        auto n = [&](int k) { return mesh->getNodes()[k].get(); };
        const bool even = i % 2 == 0;
        // Even and odd triangles list their nodes in a different order so that both kinds run
        // counter-clockwise. Triangle 0 takes nodes 0, 2, 1, which is (0,0), (1,0), (0,1);
        // triangle 1 takes 1, 2, 3, which is (0,1), (1,0), (1,1).
        mesh->getElements().push_back(
            std::make_unique<fem::EleTri3>(2, even ? std::vector<fem::Node*>{n(i), n(i + 2), n(i + 1)}
                                                   : std::vector<fem::Node*>{n(i), n(i + 1), n(i + 2)}));
    }
    return mesh;
}

// Reads the first potential index stored at each node, in node order. The nodes must already have
// been numbered, for instance by setupSolverBlocks.
std::vector<std::int32_t> indices(const fem::Mesh& mesh)
{
    std::vector<std::int32_t> result;
    for (const auto& node : mesh.getNodes())
        result.push_back(node->getDofIndices(PdeType::ElectricTransfer, SolutionQuantity::Potential)[0]);
    return result;
}

// Node indices count within a solver block, not over the whole system. With one block per
// electrode both meshes start at 0; with one shared block the second mesh continues after the
// first.
TEST(Discretization, NumbersMeshesPerSolverBlock)
{
    fem::Discretization separate;
    separate.addMesh(strip(MeshIdentifier::TopElectrode, 2));
    separate.addMesh(strip(MeshIdentifier::BottomElectrode, 2));
    separate.setupSolverBlocks(fem::makeSolverBlockStructure(0, 1));
    EXPECT_EQ(indices(*separate.getMesh(MeshIdentifier::TopElectrode)), (std::vector<std::int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(indices(*separate.getMesh(MeshIdentifier::BottomElectrode)), (std::vector<std::int32_t>{0, 1, 2, 3}));

    fem::Discretization joint;
    joint.addMesh(strip(MeshIdentifier::TopElectrode, 2));
    joint.addMesh(strip(MeshIdentifier::BottomElectrode, 2));
    // Kept in a variable because the solution map below has to be initialized with the same
    // structure that numbered the nodes.
    const auto structure = fem::makeSolverBlockStructure(0, 2);
    joint.setupSolverBlocks(structure);
    EXPECT_EQ(indices(*joint.getMesh(MeshIdentifier::TopElectrode)), (std::vector<std::int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(indices(*joint.getMesh(MeshIdentifier::BottomElectrode)), (std::vector<std::int32_t>{4, 5, 6, 7}));

    // The numbering at the nodes and the Dof offsets agree: global equals local here.
    joint.getSolutionMap()->initialize(structure, *joint.getMeshes());
    // A node index l already contains the offset of its mesh inside the solver block, so
    // localOffset is taken off before the global start is added. For the first bottom node this
    // gives 4 + 4 - 4 = 4.
    for (std::int32_t l : indices(*joint.getMesh(MeshIdentifier::BottomElectrode))) {
        const auto& b = joint.getSolutionMap()->getSecondSolution()->findSolutionQuantityBlock(
            0, MeshIdentifier::BottomElectrode, PdeType::ElectricTransfer, SolutionQuantity::Potential);
        EXPECT_EQ(b.start + l - b.localOffset, static_cast<unsigned>(l));
    }

    // An empty structure must be rejected before the mesh is touched, hence the check that no
    // quantity dimensions were registered. The second structure also names the bottom electrode,
    // which was not added, and so fails on the mesh lookup.
    fem::Discretization empty;
    empty.addMesh(strip(MeshIdentifier::TopElectrode, 1));
    EXPECT_EQ(
        messageOf<std::logic_error>([&] { empty.setupSolverBlocks(std::make_shared<fem::SolverBlockStructure>()); }),
        "empty solver block structure (mesh initialization)");
    EXPECT_TRUE(empty.getMesh(MeshIdentifier::TopElectrode)->getQuantityDimensions().empty());
    EXPECT_EQ(messageOf<std::logic_error>([&] { empty.setupSolverBlocks(fem::makeSolverBlockStructure(0, 1)); }),
              "invalid mesh identifier, no mesh found for provided key");
}

// Covers lookups that must fail with a clear message while nothing has been set up, next to those
// that work straight after addMesh.
TEST(Discretization, MeshAndSolutionLookups)
{
    fem::Discretization d;
    auto first = strip(MeshIdentifier::TopElectrode, 1);
    d.addMesh(first);
    // A second mesh with an identifier already in use does not replace the first. The two strips
    // differ in size, but the check compares pointers, so it proves identity rather than equal
    // content.
    d.addMesh(strip(MeshIdentifier::TopElectrode, 3));
    EXPECT_EQ(d.getMesh(MeshIdentifier::TopElectrode), first);
    EXPECT_EQ(d.getMeshConst(MeshIdentifier::TopElectrode), first);
    EXPECT_EQ(messageOf<std::logic_error>([&] { d.getMesh(MeshIdentifier::BottomElectrode); }),
              "invalid mesh identifier, no mesh found for provided key");
    EXPECT_EQ(messageOf<std::logic_error>([&] { d.getMeshConst(MeshIdentifier::BottomElectrode); }),
              "invalid mesh identifier, no mesh found for provided key");
    // No solution exists until the solution map is initialized. The three ways to reach one fail
    // differently: getSolution and copySecondToFirst report a missing time step, while
    // getSecondSolution surfaces the plain map key error as std::out_of_range.
    EXPECT_EQ(messageOf<std::logic_error>([&] { d.getSolution(1); }),
              "invalid time step identifier, no associated solution found");
    EXPECT_EQ(messageOf<std::logic_error>([&] { d.getSolutionMap()->copySecondToFirst(); }),
              "invalid time step identifier, no solution found for provided time step");
    EXPECT_EQ(messageOf<std::out_of_range>([&] { d.getSolutionMap()->getSecondSolution(); }), "invalid map<K, T> key");
    // The condition map is present from construction on, without any setup call.
    EXPECT_NE(d.getConditionMap(), nullptr);
}

TEST(Discretization, SolutionsAndLayoutAfterSetUp)
{
    fem::Discretization d;
    // 180 triangles need 182 nodes, and with one potential per node that makes 182 dofs per
    // electrode and 364 in the system.
    d.addMesh(strip(MeshIdentifier::TopElectrode, 180));
    d.addMesh(strip(MeshIdentifier::BottomElectrode, 180));
    const auto structure = fem::makeSolverBlockStructure(0, 2);
    d.setupSolverBlocks(structure);
    // Layout and solution map are initialized separately, and both get the structure used for the
    // node numbering so that their offsets match it.
    d.getLayout()->initialize(structure, *d.getMeshes());
    d.getSolutionMap()->initialize(structure, *d.getMeshes());
    for (MeshIdentifier id : {MeshIdentifier::TopElectrode, MeshIdentifier::BottomElectrode}) {
        EXPECT_EQ(d.getLayout()->getNumberOfElements(id), 180u);
        EXPECT_EQ(d.getLayout()->getNumberOfDofs(id), 182u);
    }
    EXPECT_EQ(d.getLayout()->getBlockStructure(), structure);

    // 364 points from 0 to 363 have a spacing of 1, so each entry equals its own global index and
    // a misplaced block shows up in its values.
    Eigen::VectorXd current = Eigen::VectorXd::LinSpaced(364, 0.0, 363.0);
    // Time step 2 is the one copySecondToFirst reads from, and step 1 receives the values.
    d.getSolution(2)->insertSolution(current);
    d.getSolutionMap()->copySecondToFirst();
    EXPECT_EQ(*d.getSolution(1)->getSolutionVector(), current);
    // The pointers must differ: the copy duplicates the values, so later writes to one time step
    // leave the other alone.
    EXPECT_NE(d.getSolution(1)->getSolutionVector(), d.getSolution(2)->getSolutionVector());

    // Starts with five entries on purpose, to show that the call sizes the vector itself. One
    // solver block holding two potentials leaves two entries: top with global indices 0 to 181 and
    // bottom with 182 to 363.
    std::vector<std::vector<double>> blocks(5);
    EXPECT_EQ(d.getBlockSolutions(blocks, structure), 1u);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].size(), 182u);
    EXPECT_EQ(blocks[1].front(), 182.0);
    EXPECT_EQ(blocks[1].back(), 363.0);

    // A layout that was not initialized knows no mesh, so asking for its dof count throws instead
    // of returning zero.
    fem::DiscretizationLayout never;
    EXPECT_EQ(messageOf<std::logic_error>([&] { never.getNumberOfDofs(MeshIdentifier::TopElectrode); }),
              "invalid mesh identifier, no mesh found for provided key");
    // The structure names both electrodes, but only the top mesh exists. Initializing the layout
    // tolerates that; the error appears when the absent mesh is queried.
    fem::Discretization topOnly;
    topOnly.addMesh(strip(MeshIdentifier::TopElectrode, 2));
    topOnly.getLayout()->initialize(structure, *topOnly.getMeshes());
    EXPECT_EQ(
        messageOf<std::logic_error>([&] { topOnly.getLayout()->getNumberOfElements(MeshIdentifier::BottomElectrode); }),
        "invalid mesh identifier, no mesh found for provided key");
}

// Builds a mesh of a single quadrilateral from four corners in the given order. That order is
// kept, so the caller decides whether the element runs clockwise or has a bad angle.
std::shared_ptr<fem::Mesh> quadMesh(const std::vector<std::vector<double>>& corners, bool quadratic = false)
{
    auto mesh = std::make_shared<fem::Mesh>("TopElectrode", MeshIdentifier::TopElectrode);
    std::vector<fem::Node*> nodes;
    // The node index is taken from nodes.size() before the push, which keeps it equal to the
    // position of the node in the mesh.
    auto add = [&](double x, double y) {
        mesh->getNodes().push_back(std::make_unique<fem::Node>(static_cast<int>(nodes.size()), x, y, 0.0));
        nodes.push_back(mesh->getNodes().back().get());
    };
    for (const auto& c : corners)
        add(c[0], c[1]);
    if (quadratic) {
        // Mid-side node 4 + k lies halfway between corner k and the next one, and the modulo
        // closes the loop from corner 3 back to 0. Corners (-1,-1) and (1,-1) give node 4 at
        // (0,-1).
        for (int k = 0; k < 4; ++k)
            add((corners[k][0] + corners[(k + 1) % 4][0]) / 2, (corners[k][1] + corners[(k + 1) % 4][1]) / 2);
        mesh->getElements().push_back(std::make_unique<fem::EleQuad8>(2, nodes));
    } else {
        mesh->getElements().push_back(std::make_unique<fem::EleQuad4>(2, nodes));
    }
    return mesh;
}

TEST(Discretization, CheckMeshesFindsFaultyQuadrilaterals)
{
    const std::string orientation = "Mesh is corrupted: Wrong orientation of quadrilateral\n";
    const std::string angle = "Mesh is corrupted: Angle of quad element is too big/small\n";
    // The height of a right triangle with base 10 and a 5 degree angle is 10 * t5, about 0.875,
    // which places the last corner of the sharp cases.
    const double t5 = std::tan(5.0 * M_PI / 180.0);
    // An empty output marks a valid mesh. The faulty cases expect exactly one line, so a second
    // message for the same element would fail the comparison too.
    const struct {
        std::vector<std::vector<double>> corners;
        bool quadratic;
        std::string output;
    } cases[] = {
        {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, false, ""},
        {{{0, 0}, {0, 1}, {1, 1}, {1, 0}}, false, orientation},
        // A 5 degree corner at node 0, counter-clockwise and clockwise: the angle test comes first.
        {{{0, 0}, {10, 0}, {11, 1}, {10, 10 * t5}}, false, angle},
        {{{0, 0}, {10, 10 * t5}, {11, 1}, {10, 0}}, false, angle},
        {{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}, true, ""},
        {{{-1, -1}, {-1, 1}, {1, 1}, {1, -1}}, true, orientation},
    };
    for (const auto& c : cases) {
        fem::Discretization d;
        d.addMesh(quadMesh(c.corners, c.quadratic));
        bool ok = false;
        EXPECT_EQ(stdoutOf([&] { ok = d.checkMeshes(); }), c.output);
        // The return value and the printed text have to agree: true exactly when nothing was
        // printed.
        EXPECT_EQ(ok, c.output.empty());
    }

    fem::Discretization broken;
    auto mesh = quadMesh({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    const auto corners = mesh->getElements()[0]->getNodes();
    // The shortened node list is copied out before the assignment destroys the old element. The
    // nodes belong to the mesh and survive the swap, so the new element points at live nodes.
    mesh->getElements()[0] =
        std::make_unique<fem::EleQuad4>(2, std::vector<fem::Node*>(corners.begin(), corners.end() - 1));
    broken.addMesh(mesh);
    EXPECT_EQ(stdoutOf([&] { EXPECT_FALSE(broken.checkMeshes()); }), "Mesh is corrupted: Quad element has 3 nodes\n");

    fem::Discretization triangles;
    triangles.addMesh(strip(MeshIdentifier::TopElectrode, 4));
    EXPECT_TRUE(triangles.checkMeshes());
}

// The node count is 2 + 2 = 4 for two triangles. The number of solution quantities is 0 because
// setupSolverBlocks has not been called on this object.
TEST(Discretization, PrintInfo)
{
    fem::Discretization d;
    d.addMesh(strip(MeshIdentifier::TopElectrode, 2));
    const std::string frame = "::===========================================================================::\n";
    const std::string separator = "::---------------------------------------------------------------------------::\n";
    EXPECT_EQ(stdoutOf([&] { d.printInfo(); }),
              "\n" + frame + ":: Discretization information                                                ::\n" +
                  separator + ":: Mesh: TopElectrode\n" + separator +
                  ":: Number of elements = 2\n:: Number of boundary elements = 0\n:: Number of nodes = 4\n"
                  ":: Number of solution quantities = 0\n" +
                  frame + "\n");
}

// The direction from (1,1) to (4,5) is (3,4) with length 5, hence 0.6 and 0.8. Coinciding points
// give the zero vector instead of a division by zero. The last cross product is 2*6 - 3*5 = -3,
// 3*4 - 1*6 = 6 and 1*5 - 2*4 = -3.
TEST(Discretization, GeometricHelpers)
{
    const auto n = fem::normalizedDirection({1, 1, 0}, {4, 5, 0});
    EXPECT_DOUBLE_EQ(n[0], 0.6);
    EXPECT_DOUBLE_EQ(n[1], 0.8);
    EXPECT_EQ(fem::normalizedDirection({1, 2, 3}, {1, 2, 3}), (std::array<double, 3>{0, 0, 0}));
    EXPECT_EQ(fem::crossProduct({1, 0, 0}, {0, 1, 0}), (std::array<double, 3>{0, 0, 1}));
    EXPECT_EQ(fem::crossProduct({1, 2, 3}, {4, 5, 6}), (std::array<double, 3>{-3, 6, -3}));
}

} // namespace
