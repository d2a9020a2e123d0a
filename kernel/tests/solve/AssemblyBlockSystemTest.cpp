/*
 * Checks how AssemblyBlockSystem carries values between a solver's vectors and the
 * discretization's stored solution. Sheet builds a small device with a fixed contact, numbers its
 * unknowns and makes the system for the first solver block. The tests then push points through
 * evaluate, evaluateResidual and store, and compare the caller's buffers with the solution map and
 * the containers.
 */
#include <gtest/gtest.h>

#include <memory>

#include "SolveFixture.h"
#include "fem/DiscretizationLayout.h"
#include "fem/Dof.h"
#include "fem/SolutionMap.h"
#include "fem/physics/SolverBlockStructure.h"
#include "solve/AssemblyBlockSystem.h"
#include "storage/Container.h"

namespace {

using solvetest::Device;
using solvetest::Law;
using solvetest::Method;

// A top sheet of 3 × 1 cells held at 0.7 V on its left edge, numbered for its coupling method.
struct Sheet : Device {
    // Kept as a member because system() takes its block from the same structure that numbered the
    // layout and the solution map.
    fem::SolverBlockStructurePtr structure;
    explicit Sheet(Method method = Method::None) : Device(solvetest::parameters(method, Law::Ohm, 10.0, 10.0), 3, 1)
    {
        leftEdge(fem::MeshIdentifier::TopElectrode, 0.7);
        structure = fem::makeSolverBlockStructure(0, static_cast<int>(method));
        discretization.setupSolverBlocks(structure);
        discretization.getLayout()->initialize(structure, *discretization.getMeshes());
        discretization.getSolutionMap()->initialize(structure, *discretization.getMeshes());
    }
    // The solution that the system is expected to write to; the tests read it directly to see what
    // evaluate and store left behind.
    fem::Dof& solution() { return *discretization.getSolutionMap()->getSecondSolution(); }
    std::unique_ptr<solve::AssemblyBlockSystem> system()
    {
        return std::make_unique<solve::AssemblyBlockSystem>(0, *(*structure)[0], discretization, config, *laws);
    }
};

TEST(AssemblyBlockSystem, PointsGoThroughTheBlockOfTheSolutionIntoTheCallersBuffers)
{
    Sheet sheet;
    auto system = sheet.system();
    Eigen::VectorXd residual;
    la::SparseMatrix jacobian;

    // The point comes back as the assembly left it: the contact at its value, the rest as given.
    const Eigen::Index n = static_cast<Eigen::Index>(sheet.mesh(fem::MeshIdentifier::TopElectrode).getNodes().size());
    // The start value 0.2 differs from the contact's 0.7, so a contact that was not set would
    // show.
    Eigen::VectorXd x = Eigen::VectorXd::Constant(n, 0.2);
    system->evaluate(0, sheet.parameters, x, residual, jacobian);
    ASSERT_EQ(residual.size(), n);
    ASSERT_EQ(jacobian.rows(), n);
    int contact = 0;
    for (const auto& node : sheet.mesh(fem::MeshIdentifier::TopElectrode).getNodes()) {
        const auto k = node->getDofIndices(fem::PdeType::ElectricTransfer, fem::SolutionQuantity::Potential)[0];
        // The left edge lies at x = 0, and the small bound absorbs rounding in the node
        // coordinates.
        if (node->getX() < 1e-12) {
            ++contact;
            EXPECT_EQ(x[k], 0.7);
            EXPECT_EQ(residual[k], 0.0);
            // The constrained row keeps only its diagonal.
            EXPECT_EQ(Eigen::VectorXd(jacobian.row(k)).cwiseAbs().sum(), std::abs(jacobian.coeff(k, k)));
        } else {
            EXPECT_EQ(x[k], 0.2);
        }
    }
    // A sheet one cell high has two nodes on its left edge. Without this count the contact checks
    // above could pass by never running.
    EXPECT_EQ(contact, 2);
    EXPECT_EQ(system->values(), x);
    EXPECT_EQ(sheet.solution().getBlockSolution(0), x);

    // The residual alone: the same bits, the same point back.
    Eigen::VectorXd y = Eigen::VectorXd::Constant(n, 0.2);
    Eigen::VectorXd alone;
    system->evaluateResidual(0, sheet.parameters, y, alone);
    EXPECT_EQ(y, x);
    EXPECT_EQ(alone, residual);

    // The values are all different, so a swapped or partly copied vector would be noticed. They
    // also have to come back unchanged at the contact nodes: store, unlike evaluate, does not put
    // the 0.7 V in.
    const Eigen::VectorXd stored = Eigen::VectorXd::LinSpaced(n, -1.0, 1.0);
    system->store(stored);
    EXPECT_EQ(sheet.solution().getBlockSolution(0), stored);
    const auto containers = system->containers();
    ASSERT_EQ(containers.size(), 1u);
    EXPECT_EQ(containers[0]->fieldValues, std::vector<double>(stored.data(), stored.data() + n));
}

TEST(AssemblyBlockSystem, HandsOutTheBlockSolutionAsContainers)
{
    Sheet sheet(Method::SingleThermal);
    // The system is a temporary that is gone after this statement, so the containers must remain
    // usable without it.
    const auto containers = sheet.system()->containers();
    // With heat included, one block holds two quantities, and each gets its own container, the
    // potential first.
    ASSERT_EQ(containers.size(), 2u);
    EXPECT_EQ(containers[0]->name, "Potential_0");
    EXPECT_EQ(containers[1]->name, "Temperature_0");
}

} // namespace
