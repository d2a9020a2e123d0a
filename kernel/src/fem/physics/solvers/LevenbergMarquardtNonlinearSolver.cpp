#include "fem/physics/solvers/LevenbergMarquardtNonlinearSolver.h"

#include "fem/physics/solvers/LevenbergMarquardt.h"
#include "fem/physics/solvers/PostProcessingHandOff.h"
#include "fem/physics/solvers/TrustRegionLoop.h"

namespace fem {

LevenbergMarquardtNonlinearSolver::LevenbergMarquardtNonlinearSolver(
    int blockIndex_, const SolverBlock& blockData_, const input::ConvergenceParameters& convergenceParameters,
    const input::LinearSolverParameters& linearSolverParameters, const input::CouplingParameters& couplingParameters,
    const input::Config& config, Discretization& discretization_, std::shared_ptr<PostProcessingManager> postProcessing_,
    TransferLawMap* transferLawMap_, SimulationInfo* simulationInfo_, double initialDelta_)
    : NonlinearSolver(blockIndex_, blockData_, convergenceParameters, linearSolverParameters, couplingParameters, config,
                      discretization_, std::move(postProcessing_), transferLawMap_, simulationInfo_),
      solutionMap(discretization_.getSolutionMap()),
      initialDelta(initialDelta_)
{
}

LevenbergMarquardtNonlinearSolver::LevenbergMarquardtNonlinearSolver(
    int blockIndex_, const SolverBlock& blockData_, const input::ConvergenceParameters& convergenceParameters,
    Discretization& discretization_, std::shared_ptr<SparseMatrix> matrix_,
    std::shared_ptr<Eigen::VectorXd> rightHandSide_, std::unique_ptr<SystemAssembly> assembly_,
    std::unique_ptr<LinearSolver> linearSolver_, std::shared_ptr<PostProcessingManager> postProcessing_,
    SimulationInfo* simulationInfo_, double initialDelta_)
    : NonlinearSolver(blockIndex_, blockData_, convergenceParameters, discretization_, std::move(matrix_),
                      std::move(rightHandSide_), std::move(assembly_), std::move(linearSolver_),
                      std::move(postProcessing_), nullptr, simulationInfo_),
      solutionMap(discretization_.getSolutionMap()),
      initialDelta(initialDelta_)
{
}

NonlinearSolver::Containers LevenbergMarquardtNonlinearSolver::solve(unsigned timeStep,
                                                          const input::SimulationParameters& parameters)
{
    detail::runTrustRegion<LevenbergMarquardt>(*this, "LM", true, timeStep, parameters, *assembly, *linearSolver,
                                    *solutionMap->getSecondSolution(), *discretization->getDof(), *rightHandSide,
                                    *matrix, initialDelta);
    return linearSolver->getSolution();
}

NonlinearSolver::Containers LevenbergMarquardtNonlinearSolver::step(unsigned timeStep,
                                                         const input::SimulationParameters& parameters)
{
    detail::runTrustRegion<LevenbergMarquardt>(*this, "LM", false, timeStep, parameters, *assembly, *linearSolver,
                                    *solutionMap->getSecondSolution(), *discretization->getDof(), *rightHandSide,
                                    *matrix, initialDelta);
    return linearSolver->getSolution();
}

void LevenbergMarquardtNonlinearSolver::solveTimeStep(unsigned timeStep, const input::SimulationParameters& parameters)
{
    storeAndCharacterize(postProcessing.get(), timeStep, solve(timeStep, parameters));
}

} // namespace fem
