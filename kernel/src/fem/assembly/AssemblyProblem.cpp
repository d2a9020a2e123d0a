/*
 * Connects a nonlinear solver to the assembly of one block. Each evaluation first writes the trial
 * point into the shared solution, since the element terms read it from there, and then assembles.
 * setTimeStep must come before the first evaluation, because parameters starts as null and is
 * dereferenced.
 */
#include "fem/assembly/AssemblyProblem.h"

#include "fem/Dof.h"

namespace fem {

AssemblyProblem::AssemblyProblem(SystemAssembly& assembly_, Dof& solution_, unsigned block_)
    : assembly(assembly_), solution(solution_), block(block_)
{
}

void AssemblyProblem::setTimeStep(unsigned timeStep_, const input::SimulationParameters& parameters_)
{
    timeStep = timeStep_;
    // Keeps the address alone, so the parameters object must outlive the evaluations.
    parameters = &parameters_;
}

void AssemblyProblem::evaluate(Eigen::VectorXd& x, Eigen::VectorXd& negativeResidual, nls::SparseMatrix& jacobian)
{
    assembleAt(x, negativeResidual, jacobian);
    // The caller's x is replaced because assembly may have changed the block by imposing Dirichlet
    // values.
    x = solution.getBlockSolution(block);
}

void AssemblyProblem::evaluateResidual(Eigen::VectorXd& x, Eigen::VectorXd& negativeResidual)
{
    solution.insertBlockSolution(block, x);
    assembly.assembleResidual(timeStep, *parameters, negativeResidual);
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
    assembly.assemble(timeStep, *parameters, jacobian, negativeResidual);
}

} // namespace fem
