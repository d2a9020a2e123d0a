/*
 * Lets a nonlinear solver work on one block of the finite element system. Each evaluation writes
 * the point into the solution, assembles there and passes on the right-hand side as the negative
 * residual and the matrix as the Jacobian. Everything is held by reference, so the referenced
 * objects must outlive the problem.
 */
#include "fem/physics/solvers/AssemblyProblem.h"

#include "core/PhaseTimes.h"
#include "fem/Dof.h"
#include "fem/physics/solvers/LinearSolver.h"

namespace fem {

AssemblyProblem::AssemblyProblem(SystemAssembly& assembly_, LinearSolver& linearSolver_, Dof& solution_, Dof& update_,
                                 unsigned block_, SparseSystemMatrix& matrix_, Eigen::VectorXd& rightHandSide_,
                                 unsigned timeStep_, const input::SimulationParameters& parameters_)
    : assembly(assembly_), linearSolver(linearSolver_), solution(solution_), update(update_), block(block_),
      matrix(matrix_), rightHandSide(rightHandSide_), timeStep(timeStep_), parameters(parameters_)
{
}

void AssemblyProblem::evaluate(Eigen::VectorXd& x, Eigen::VectorXd& negativeResidual, nls::SparseMatrix& jacobian)
{
    assembleAt(x, negativeResidual, jacobian);
    // Assembly may have changed the point: an entry passed as 0 at a node held at 5 comes back as
    // 5.
    x = solution.getBlockSolution(block);
}

void AssemblyProblem::evaluateAt(const Eigen::VectorXd& x, Eigen::VectorXd& negativeResidual,
                                 nls::SparseMatrix& jacobian)
{
    assembleAt(x, negativeResidual, jacobian);
}

void AssemblyProblem::returnTo(const Eigen::VectorXd& x) { solution.insertBlockSolution(block, x); }

void AssemblyProblem::assembleAt(const Eigen::VectorXd& x, Eigen::VectorXd& negativeResidual,
                                 nls::SparseMatrix& jacobian)
{
    solution.insertBlockSolution(block, x);
    {
        const phase::Scope timing(phase::Assembly);
        assembly.assemble(timeStep, parameters);
    }
    // Compares addresses, so a separate buffer is filled even if its contents already match.
    if (&negativeResidual != &rightHandSide)
        negativeResidual = rightHandSide;
    if (&jacobian != &matrix)
        jacobian = matrix;
}

double AssemblyProblem::convergenceNorm(const Eigen::VectorXd& /*x*/, const Eigen::VectorXd& step,
                                        const Eigen::VectorXd& /*negativeResidual*/)
{
    // getNorm takes no arguments, so the step must be stored in update before the call.
    update.insertBlockSolution(block, step);
    return linearSolver.getNorm();
}

Eigen::VectorXd StepLinearSolver::solve(const nls::SparseMatrix& a, const Eigen::VectorXd& b)
{
    const phase::Scope timing(phase::LinearSolve);
    return reuseAnalysis ? solver.solveStep(a, b) : solver.solveSystem(a, b);
}

} // namespace fem
