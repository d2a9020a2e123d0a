#pragma once

#include <Eigen/Core>

#include "fem/physics/solvers/SystemAssembly.h"
#include "nls/LinearSolver.h"
#include "nls/NonlinearProblem.h"

namespace input {
class SimulationParameters;
} // namespace input

namespace fem {

class Dof;
class LinearSolver;

// One solver block's assembled system as a nonlinear problem: a point is written into the block
// of the solution, assembled there (which imposes the Dirichlet values) and read back. The
// assembly fills `matrix` and `rightHandSide`; a solver handed exactly those as its buffers
// gets them without a copy.
class AssemblyProblem : public nls::NonlinearProblem {
public:
    AssemblyProblem(SystemAssembly& assembly, LinearSolver& linearSolver, Dof& solution, Dof& update, unsigned block,
                    SparseSystemMatrix& matrix, Eigen::VectorXd& rightHandSide, unsigned timeStep,
                    const input::SimulationParameters& parameters);

    void evaluate(Eigen::VectorXd& x, Eigen::VectorXd& negativeResidual, nls::SparseMatrix& jacobian) override;
    // Assembles at x without reading the point back.
    void evaluateAt(const Eigen::VectorXd& x, Eigen::VectorXd& negativeResidual, nls::SparseMatrix& jacobian) override;
    // Writes x back into the block of the solution, where the convergence norm measures it.
    void returnTo(const Eigen::VectorXd& x) override;
    // The input's convergence norm; the step becomes the block's update, which it may measure.
    double convergenceNorm(const Eigen::VectorXd& x, const Eigen::VectorXd& step,
                           const Eigen::VectorXd& negativeResidual) override;

private:
    void assembleAt(const Eigen::VectorXd& x, Eigen::VectorXd& negativeResidual, nls::SparseMatrix& jacobian);

    SystemAssembly& assembly;
    LinearSolver& linearSolver;
    Dof& solution;
    Dof& update;
    unsigned block;
    SparseSystemMatrix& matrix;
    Eigen::VectorXd& rightHandSide;
    unsigned timeStep;
    const input::SimulationParameters& parameters;
};

// A step's linear solve through the block's linear solver, timed as a linear solve. A Newton
// step reuses the analysis of the block's own system; the trust-region systems (JᵀJ + μI among
// them) are solved afresh.
class StepLinearSolver : public nls::LinearSolver {
public:
    explicit StepLinearSolver(fem::LinearSolver& solver, bool reuseAnalysis = true)
        : solver(solver), reuseAnalysis(reuseAnalysis)
    {
    }
    Eigen::VectorXd solve(const nls::SparseMatrix& a, const Eigen::VectorXd& b) override;

private:
    fem::LinearSolver& solver;
    bool reuseAnalysis;
};

} // namespace fem
