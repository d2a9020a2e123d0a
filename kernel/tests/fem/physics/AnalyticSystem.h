/*
 * Lets solver tests run on equations with a known solution instead of a finite element problem.
 * Unknowns builds the meshes, the numbering and one matrix and right-hand side, which it shares
 * with the assembly and the linear solver it hands out. Each assemble() reads the present solution
 * and overwrites both in place, so a linear solve then yields the Newton step. For F(x) = x² − 4
 * at x = 3 the system is 6·dx = −5. The Unknowns object must outlive what it hands out, since they
 * hold references and pointers into it.
 */
#pragma once
// A nonlinear system F(x) = 0 of a few unknowns behind the assembly seam of the nonlinear
// solvers: the unknowns are those of a node-only top electrode mesh, the "assembly" writes
// −F(x) and F'(x) of the present solution into the shared system.

#include <functional>
#include <memory>
#include <vector>

#include <Eigen/Core>
#include <Eigen/SparseCore>

#include "fem/Discretization.h"
#include "fem/Dof.h"
#include "fem/Mesh.h"
#include "fem/physics/SolverBlockStructure.h"
#include "fem/physics/solvers/LinearSolver.h"
#include "fem/physics/solvers/SystemAssembly.h"
#include "input/ConvergenceParameters.h"
#include "input/LinearSolverParameters.h"

namespace solvertest {

using Matrix = fem::SparseSystemMatrix;
// F(x) into f and its Jacobian into j (dense; zeros are dropped).
using Function = std::function<void(const Eigen::VectorXd& x, Eigen::VectorXd& f, Eigen::MatrixXd& j)>;

class AnalyticAssembly : public fem::SystemAssembly {
public:
    AnalyticAssembly(Function f, fem::Dof& solution, std::shared_ptr<Matrix> matrix,
                     std::shared_ptr<Eigen::VectorXd> rhs, int* counter)
        : function(std::move(f)), solution(solution), matrix(std::move(matrix)), rhs(std::move(rhs)), counter(counter)
    {
    }
    // Evaluates the function on each call, whatever the assembled flag says, and leaves that flag
    // alone; only setAssembled() changes it.
    void assemble(unsigned, const input::SimulationParameters&) override
    {
        const Eigen::VectorXd x = solution.getBlockSolution(0);
        // Eigen leaves f and j uninitialised here, so the function must write every entry, zeros
        // included.
        Eigen::VectorXd f(x.size());
        Eigen::MatrixXd j(x.size(), x.size());
        function(x, f, j);
        *rhs = -f;
        *matrix = j.sparseView(1.0, 0.0);
        // Only exact zeros were dropped above, so the sparsity pattern can change from one
        // solution to the next.
        matrix->makeCompressed();
        // The counter may be null; otherwise it must outlive this object.
        if (counter)
            ++*counter;
    }
    bool isAssembled() const override { return flag; }
    void setAssembled(bool value) override { flag = value; }

    Function function;
    fem::Dof& solution;
    std::shared_ptr<Matrix> matrix;
    std::shared_ptr<Eigen::VectorXd> rhs;
    int* counter;
    bool flag = false;
};

// A top electrode of n nodes without elements, numbered as one potential block.
struct Unknowns {
    fem::Discretization d;
    fem::SolverBlockStructurePtr structure;
    input::ConvergenceParameters convergence;
    std::shared_ptr<Matrix> matrix = std::make_shared<Matrix>();
    std::shared_ptr<Eigen::VectorXd> rhs = std::make_shared<Eigen::VectorXd>();
    int assemblies = 0;

    explicit Unknowns(int n, int couplingMethod = 0)
    {
        // Node i sits at x = i; both meshes are built, but the bottom one joins only for coupling
        // methods other than 0 and 3.
        auto top = std::make_shared<fem::Mesh>("TopElectrode", fem::MeshIdentifier::TopElectrode);
        auto bottom = std::make_shared<fem::Mesh>("BottomElectrode", fem::MeshIdentifier::BottomElectrode);
        for (int i = 0; i < n; ++i) {
            top->getNodes().push_back(std::make_unique<fem::Node>(i, double(i), 0.0, 0.0));
            bottom->getNodes().push_back(std::make_unique<fem::Node>(i, double(i), 0.0, 0.0));
        }
        d.addMesh(top);
        if (couplingMethod != 0 && couplingMethod != 3)
            d.addMesh(bottom);
        // The block structure needs the meshes in place, and both Dof objects are numbered from
        // that same structure.
        structure = fem::makeSolverBlockStructure(0, couplingMethod);
        d.setupSolverBlocks(structure);
        d.getSolutionMap()->initialize(structure, *d.getMeshes());
        d.getDof()->initialize(structure, *d.getMeshes());
        convergence.type = input::ConvergenceType::AbsoluteResidual;
        convergence.norm = input::NormType::L2;
        convergence.tolerance = 1e-10;
        convergence.maxIterations = 20;
    }

    fem::Dof& solution() { return *d.getSolutionMap()->getSecondSolution(); }
    fem::Dof& update() { return *d.getDof(); }

    std::unique_ptr<fem::SystemAssembly> assembly(Function f)
    {
        return std::make_unique<AnalyticAssembly>(std::move(f), solution(), matrix, rhs, &assemblies);
    }
    // The solver gets the address of convergence, so a test may still change the criteria after
    // this call.
    std::unique_ptr<fem::LinearSolver> linearSolver(const std::string& name = "SparseLU")
    {
        input::LinearSolverParameters p;
        p.solverName = name;
        return fem::createLinearSolver(0, &convergence, p, d, matrix, rhs, nullptr);
    }
};

} // namespace solvertest
