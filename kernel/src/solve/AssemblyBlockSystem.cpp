#include "solve/AssemblyBlockSystem.h"

#include "fem/Discretization.h"
#include "fem/Dof.h"
#include "fem/DofContainers.h"
#include "fem/SolutionMap.h"
#include "fem/assembly/SystemDiagnosis.h"

namespace solve {

AssemblyBlockSystem::AssemblyBlockSystem(std::unique_ptr<fem::SystemAssembly> assembly_,
                                         fem::Discretization& discretization_, unsigned block_)
    : assembly(std::move(assembly_)), discretization(discretization_), block(block_),
      problem(*assembly, *discretization_.getSolutionMap()->getSecondSolution(), block_)
{
}

void AssemblyBlockSystem::setTimeStep(unsigned timeStep, const input::SimulationParameters& parameters)
{
    problem.setTimeStep(timeStep, parameters);
}

void AssemblyBlockSystem::evaluate(Eigen::VectorXd& x, Eigen::VectorXd& negativeResidual, nls::SparseMatrix& jacobian)
{
    problem.evaluate(x, negativeResidual, jacobian);
}

void AssemblyBlockSystem::evaluateAt(const Eigen::VectorXd& x, Eigen::VectorXd& negativeResidual,
                                     nls::SparseMatrix& jacobian)
{
    problem.evaluateAt(x, negativeResidual, jacobian);
}

void AssemblyBlockSystem::evaluateResidual(Eigen::VectorXd& x, Eigen::VectorXd& negativeResidual)
{
    problem.evaluateResidual(x, negativeResidual);
}

void AssemblyBlockSystem::returnTo(const Eigen::VectorXd& x) { problem.returnTo(x); }

Eigen::VectorXd AssemblyBlockSystem::values() const
{
    return discretization.getSolutionMap()->getSecondSolution()->getBlockSolution(block);
}

void AssemblyBlockSystem::store(const Eigen::VectorXd& x)
{
    discretization.getSolutionMap()->getSecondSolution()->insertBlockSolution(block, x);
}

Eigen::VectorXd AssemblyBlockSystem::update() const { return discretization.getDof()->getBlockSolution(block); }

void AssemblyBlockSystem::storeUpdate(const Eigen::VectorXd& step)
{
    discretization.getDof()->insertBlockSolution(block, step);
}

Containers AssemblyBlockSystem::containers() const
{
    return fem::createBlockContainers(*discretization.getSolutionMap()->getSecondSolution(), block);
}

std::string AssemblyBlockSystem::nonFiniteEntry(const nls::SparseMatrix& a, const Eigen::VectorXd& b) const
{
    return fem::describeNonFiniteEntry(discretization, static_cast<int>(block), a, b);
}

} // namespace solve
