#include <gtest/gtest.h>

#include <memory>

#include "fem/Discretization.h"
#include "fem/Dof.h"
#include "fem/Mesh.h"
#include "fem/SolutionMap.h"
#include "fem/assembly/SystemAssembly.h"
#include "fem/physics/SolverBlockStructure.h"
#include "input/SimulationParameters.h"
#include "solve/AssemblyBlockSystem.h"
#include "storage/Container.h"

namespace {

// Imposes 5 on the block's first unknown, as a Dirichlet condition would, and writes the values
// it finds into the residual and their count onto the diagonal.
class ImposingAssembly : public fem::SystemAssembly {
public:
    ImposingAssembly(fem::Dof& solution, int* calls) : solution(solution), calls(calls) {}
    void assemble(unsigned, const input::SimulationParameters&, fem::SparseSystemMatrix& matrix,
                  Eigen::VectorXd& negativeResidual) override
    {
        Eigen::VectorXd x = solution.getBlockSolution(0);
        x[0] = 5.0;
        solution.insertBlockSolution(0, x);
        negativeResidual = x;
        matrix = fem::SparseSystemMatrix(x.size(), x.size());
        matrix.setIdentity();
        ++*calls;
    }
    fem::Dof& solution;
    int* calls;
};

// A top electrode of three nodes without elements, numbered for a coupling method.
struct Nodes {
    fem::Discretization d;
    explicit Nodes(int couplingMethod)
    {
        auto top = std::make_shared<fem::Mesh>("TopElectrode", fem::MeshIdentifier::TopElectrode);
        for (int i = 0; i < 3; ++i)
            top->getNodes().push_back(std::make_unique<fem::Node>(i, double(i), 0.0, 0.0));
        d.addMesh(top);
        const auto structure = fem::makeSolverBlockStructure(0, couplingMethod);
        d.setupSolverBlocks(structure);
        d.getSolutionMap()->initialize(structure, *d.getMeshes());
        d.getDof()->initialize(structure, *d.getMeshes());
    }
    fem::Dof& solution() { return *d.getSolutionMap()->getSecondSolution(); }
};

TEST(AssemblyBlockSystem, PointsGoThroughTheBlockOfTheSolutionIntoTheCallersBuffers)
{
    Nodes n(0);
    int calls = 0;
    solve::AssemblyBlockSystem system(std::make_unique<ImposingAssembly>(n.solution(), &calls), n.d, 0);
    input::SimulationParameters parameters;
    system.setTimeStep(0, parameters);
    Eigen::VectorXd residual;
    fem::SparseSystemMatrix jacobian;

    // evaluate hands the point back as the assembly left it; evaluateAt keeps it as it is.
    Eigen::VectorXd x = Eigen::Vector3d(1, 2, 3);
    system.evaluate(x, residual, jacobian);
    EXPECT_EQ(x, Eigen::Vector3d(5, 2, 3));
    EXPECT_EQ(residual, Eigen::Vector3d(5, 2, 3));
    EXPECT_EQ(jacobian.rows(), 3);
    const Eigen::VectorXd candidate = Eigen::Vector3d(0, 7, 8);
    system.evaluateAt(candidate, residual, jacobian);
    EXPECT_EQ(candidate, Eigen::Vector3d(0, 7, 8));
    EXPECT_EQ(residual, Eigen::Vector3d(5, 7, 8));
    EXPECT_EQ(system.values(), Eigen::Vector3d(5, 7, 8));
    system.returnTo(x);
    EXPECT_EQ(n.solution().getBlockSolution(0), Eigen::Vector3d(5, 2, 3));
    EXPECT_EQ(calls, 2);

    system.store(Eigen::Vector3d(-1, -2, -3));
    system.storeUpdate(Eigen::Vector3d(0.5, 0, 0));
    EXPECT_EQ(n.solution().getBlockSolution(0), Eigen::Vector3d(-1, -2, -3));
    EXPECT_EQ(n.d.getDof()->getBlockSolution(0), Eigen::Vector3d(0.5, 0, 0));
    EXPECT_EQ(system.update(), Eigen::Vector3d(0.5, 0, 0));
    const auto containers = system.containers();
    ASSERT_EQ(containers.size(), 1u);
    EXPECT_EQ(containers[0]->fieldValues, (std::vector<double>{-1, -2, -3}));
}

TEST(AssemblyBlockSystem, HandsOutTheBlockSolutionAsContainers)
{
    Nodes n(3);
    int calls = 0;
    solve::AssemblyBlockSystem system(std::make_unique<ImposingAssembly>(n.solution(), &calls), n.d, 0);
    const auto containers = system.containers();
    ASSERT_EQ(containers.size(), 2u);
    EXPECT_EQ(containers[0]->name, "Potential_0");
    EXPECT_EQ(containers[1]->name, "Temperature_0");
}

} // namespace
