#include "fem/physics/solvers/TrustRegionNonlinearSolver.h"

#include "fem/Discretization.h"
#include "fem/physics/solvers/LinearSolver.h"
#include "fem/physics/solvers/PostProcessingHandOff.h"

namespace fem {

TrustRegionNonlinearSolver::TrustRegionNonlinearSolver(int blockIndex_, const SolverBlock& blockData_,
                                                       const input::ConvergenceParameters& convergenceParameters,
                                                       const input::LinearSolverParameters& linearSolverParameters,
                                                       const input::CouplingParameters& couplingParameters,
                                                       const input::Config& config, Discretization& discretization_,
                                                       std::shared_ptr<PostProcessingManager> postProcessing_,
                                                       TransferLawMap* transferLawMap_, SimulationInfo* simulationInfo_,
                                                       double initialDelta_)
    : NonlinearSolver(blockIndex_, blockData_, convergenceParameters, linearSolverParameters, couplingParameters,
                      config, discretization_, std::move(postProcessing_), transferLawMap_, simulationInfo_),
      solutionMap(discretization_.getSolutionMap()), initialDelta(initialDelta_)
{
}

TrustRegionNonlinearSolver::TrustRegionNonlinearSolver(
    int blockIndex_, const SolverBlock& blockData_, const input::ConvergenceParameters& convergenceParameters,
    Discretization& discretization_, std::shared_ptr<SparseMatrix> matrix_,
    std::shared_ptr<Eigen::VectorXd> rightHandSide_, std::unique_ptr<SystemAssembly> assembly_,
    std::unique_ptr<LinearSolver> linearSolver_, std::shared_ptr<PostProcessingManager> postProcessing_,
    SimulationInfo* simulationInfo_, double initialDelta_)
    : NonlinearSolver(blockIndex_, blockData_, convergenceParameters, discretization_, std::move(matrix_),
                      std::move(rightHandSide_), std::move(assembly_), std::move(linearSolver_),
                      std::move(postProcessing_), nullptr, simulationInfo_),
      solutionMap(discretization_.getSolutionMap()), initialDelta(initialDelta_)
{
}

NonlinearSolver::Containers TrustRegionNonlinearSolver::solve(unsigned timeStep,
                                                              const input::SimulationParameters& parameters)
{
    minimize(true, timeStep, parameters);
    return linearSolver->getSolution();
}

NonlinearSolver::Containers TrustRegionNonlinearSolver::step(unsigned timeStep,
                                                             const input::SimulationParameters& parameters)
{
    minimize(false, timeStep, parameters);
    return linearSolver->getSolution();
}

void TrustRegionNonlinearSolver::solveTimeStep(unsigned timeStep, const input::SimulationParameters& parameters)
{
    storeAndCharacterize(postProcessing.get(), timeStep, solve(timeStep, parameters));
}

} // namespace fem
