/*
 * Lets a minimiser evaluate F and its Jacobian through the block's assembly. Each evaluation
 * overwrites the shared solution, matrix and right-hand side, so a rejected trial must be followed
 * by restore to make them agree again.
 */
#include "fem/physics/solvers/VANTOFunctor.h"

#include "core/PhaseTimes.h"
#include "fem/Dof.h"
#include "fem/physics/solvers/LinearSolver.h"

namespace fem {

VANTOFunctor::VANTOFunctor(unsigned timeStep_, unsigned blockIndex_, SystemAssembly& assembly_, Dof& solution_,
                           Dof& update_, Eigen::VectorXd& rightHandSide_, SparseSystemMatrix& matrix_,
                           const input::SimulationParameters& parameters_)
    : timeStep(timeStep_), blockIndex(blockIndex_), assembly(assembly_), solution(solution_), update(update_),
      rightHandSide(rightHandSide_), matrix(matrix_), parameters(parameters_)
{
}

VANTOFunctor::~VANTOFunctor() = default;

bool VANTOFunctor::operator()(const Eigen::VectorXd& x, Eigen::VectorXd& f, SparseSystemMatrix& jacobian)
{
    solution.insertBlockSolution(blockIndex, x);
    // Cleared before assembling, so that an exception there does not leave the old system marked
    // as valid for the new x.
    assembly.setAssembled(false);
    {
        const phase::Scope timing(phase::Assembly);
        assembly.assemble(timeStep, parameters);
    }
    assembly.setAssembled(true);
    // The assembly yields the negative residual, so an entry of −2 means F = 2; restore flips the
    // sign back.
    f = -rightHandSide;
    jacobian = matrix;
    return true;
}

void VANTOFunctor::recordStep(const Eigen::VectorXd& h) { update.insertBlockSolution(blockIndex, h); }

void VANTOFunctor::restore(const Eigen::VectorXd& x, const Eigen::VectorXd& f, const SparseSystemMatrix& jacobian)
{
    solution.insertBlockSolution(blockIndex, x);
    rightHandSide = -f;
    matrix = jacobian;
    assembly.setAssembled(true);
}

Eigen::VectorXd VANTOSolver::solve(const SparseSystemMatrix& a, const Eigen::VectorXd& b)
{
    const phase::Scope timing(phase::LinearSolve);
    return solver->solveSystem(a, b);
}

} // namespace fem
