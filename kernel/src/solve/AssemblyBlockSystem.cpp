/*
 * Connects a block solver to the global finite element data. Each evaluation writes the trial
 * point into the shared current solution, lets the assembler work from there and reads the point
 * back. The discretisation is held by reference and must outlive this object.
 */
#include "solve/AssemblyBlockSystem.h"

#include "fem/Discretization.h"
#include "fem/Dof.h"
#include "fem/DofContainers.h"
#include "fem/SolutionMap.h"
#include "fem/assembly/SystemDiagnosis.h"

namespace solve {

// Binds to the second solution once, so the solution map must keep that same object for the
// lifetime of this system.
AssemblyBlockSystem::AssemblyBlockSystem(int blockIndex, const fem::SolverBlock& blockData,
                                         fem::Discretization& discretization_, const core::Config& config,
                                         const fem::TransferLawMap& transferLawMap)
    : discretization(discretization_), solution(*discretization_.getSolutionMap()->getSecondSolution()),
      block(static_cast<unsigned>(blockIndex)), assembler(blockIndex, blockData, discretization_, config, transferLawMap)
{
}

// The insert must come before the assembly, which reads its point from the solution. The trial
// point stays there afterwards, so a caller that rejects it has to store the accepted one again.
void AssemblyBlockSystem::evaluate(unsigned timeStep, const input::SimulationParameters& parameters,
                                   Eigen::VectorXd& x, Eigen::VectorXd& negativeResidual, la::SparseMatrix& jacobian)
{
    solution.insertBlockSolution(block, x);
    assembler.assembleSystem(static_cast<int>(timeStep), parameters, factory, jacobian, negativeResidual);
    x = solution.getBlockSolution(block);
}

void AssemblyBlockSystem::evaluateResidual(unsigned timeStep, const input::SimulationParameters& parameters,
                                           Eigen::VectorXd& x, Eigen::VectorXd& negativeResidual)
{
    solution.insertBlockSolution(block, x);
    assembler.assembleResidual(static_cast<int>(timeStep), parameters, factory, negativeResidual);
    x = solution.getBlockSolution(block);
}

Eigen::VectorXd AssemblyBlockSystem::values() const { return solution.getBlockSolution(block); }

// Unlike the evaluations, this does not hand the stored values back through x.
void AssemblyBlockSystem::store(const Eigen::VectorXd& x) { solution.insertBlockSolution(block, x); }

Containers AssemblyBlockSystem::containers() const { return fem::createBlockContainers(solution, block); }

std::string AssemblyBlockSystem::nonFiniteEntry(const la::SparseMatrix& a, const Eigen::VectorXd& b) const
{
    return fem::describeNonFiniteEntry(discretization, static_cast<int>(block), a, b);
}

} // namespace solve
