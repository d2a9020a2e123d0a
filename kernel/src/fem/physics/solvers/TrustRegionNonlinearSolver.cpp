/*
 * Connects a solver block to the generic trust-region solver. Both solve and step go through
 * minimize, which makes sure the start point is assembled, wraps the assembly as a problem, runs
 * the iteration and copies the outcome into the members. The containers returned afterwards come
 * from the linear solver, not from the minimiser. solveTimeStep adds the hand-off to
 * post-processing.
 */
#include "fem/physics/solvers/TrustRegionNonlinearSolver.h"

#include "core/PhaseTimes.h"
#include "fem/Discretization.h"
#include "fem/Dof.h"
#include "fem/SolutionMap.h"
#include "fem/physics/solvers/AssemblyProblem.h"
#include "fem/physics/solvers/LinearSolver.h"
#include "fem/physics/solvers/PostProcessingHandOff.h"

namespace fem {

TrustRegionNonlinearSolver::TrustRegionNonlinearSolver(
    int blockIndex_, const SolverBlock& blockData_, const input::ConvergenceParameters& convergenceParameters,
    const input::LinearSolverParameters& linearSolverParameters, const input::CouplingParameters& couplingParameters,
    const input::Config& config, Discretization& discretization_,
    std::shared_ptr<characterization::PostProcessingManager> postProcessing_, TransferLawMap* transferLawMap_,
    SimulationInfo* simulationInfo_, double initialDelta_)
    : NonlinearSolver(blockIndex_, blockData_, convergenceParameters, linearSolverParameters, couplingParameters,
                      config, discretization_, std::move(postProcessing_), transferLawMap_, simulationInfo_),
      solutionMap(discretization_.getSolutionMap()), initialDelta(initialDelta_)
{
}

// Takes a ready system, assembly and linear solver instead of building them from a configuration,
// and passes a null transfer law map to the base class.
TrustRegionNonlinearSolver::TrustRegionNonlinearSolver(
    int blockIndex_, const SolverBlock& blockData_, const input::ConvergenceParameters& convergenceParameters,
    Discretization& discretization_, std::shared_ptr<SparseMatrix> matrix_,
    std::shared_ptr<Eigen::VectorXd> rightHandSide_, std::unique_ptr<SystemAssembly> assembly_,
    std::unique_ptr<LinearSolver> linearSolver_,
    std::shared_ptr<characterization::PostProcessingManager> postProcessing_, SimulationInfo* simulationInfo_,
    double initialDelta_)
    : NonlinearSolver(blockIndex_, blockData_, convergenceParameters, discretization_, std::move(matrix_),
                      std::move(rightHandSide_), std::move(assembly_), std::move(linearSolver_),
                      std::move(postProcessing_), nullptr, simulationInfo_),
      solutionMap(discretization_.getSolutionMap()), initialDelta(initialDelta_)
{
}

void TrustRegionNonlinearSolver::minimize(bool loop, unsigned timeStep, const input::SimulationParameters& parameters)
{
    if (loop) {
        // Reset before any work, so a run that ends in an exception does not keep the converged
        // flag of the previous one.
        converged = false;
        diverged = false;
        normHistory.clear();
        printSeparatorLine();
    }
    // The start point as the assembly leaves it (Dirichlet values imposed); the solver then
    // evaluates there once more.
    if (!assembly->isAssembled())
        runAssembly(timeStep, parameters);
    const auto block = static_cast<unsigned>(blockIndex);
    Dof& solution = *solutionMap->getSecondSolution();
    // The problem works on the same matrix and right-hand side that the assembly fills, and these
    // are also the solver's buffers below.
    AssemblyProblem problem(*assembly, *linearSolver, solution, *discretization->getDof(), block, *matrix,
                            *rightHandSide, timeStep, parameters);
    StepLinearSolver stepSolver(*linearSolver, false);
    // A single step is simply a run limited to one iteration.
    nls::TrustRegionSolver solver(problem, stepSolver, method(), loop ? maxIterations : 1, tolerance, initialDelta);
    solver.useBuffers(*rightHandSide, *matrix);
    // Without a callback the single step prints nothing. In a full run, any progress kind other
    // than Step is printed as a divergence.
    if (loop)
        solver.setCallback([this](const nls::Progress& progress) {
            if (progress.kind == nls::Progress::Kind::Step)
                printProgress(label(), progress.iteration, progress.norm);
            else
                printDivergence(label(), progress.iteration, progress.norm);
        });
    // The problem keeps the solution at the point the iteration ends on.
    Eigen::VectorXd x = solution.getBlockSolution(block);
    const nls::TrustRegionResult result = solver.solve(x);
    // With no iteration done there is no new norm, so the previous value stays.
    if (result.iterations > 0)
        norm = result.norm;
    // After a single step, converged, diverged and normHistory still describe the last full run.
    if (loop) {
        converged = result.converged;
        diverged = result.diverged;
        normHistory = result.normHistory;
    }
    // The next call may be for another time step or other parameters, so it must assemble again
    // rather than reuse this system.
    assembly->setAssembled(false);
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
    // The solve is an argument and so runs in full before the call, even when the refinement step
    // is not the last and the results are then dropped.
    storeAndCharacterize(postProcessing.get(), timeStep, solve(timeStep, parameters));
}

} // namespace fem
