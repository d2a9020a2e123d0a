/*
 * Runs a trust-region minimiser over one block, either as a full loop or for a single step. Both
 * entry points go through minimize, which sets the time step, evaluates the start point, lets
 * nls::TrustRegionSolver iterate and stores the final point in the block system, from which the
 * containers are then read. The subclass supplies the method and the label.
 */
#include "solve/TrustRegionNonlinearSolver.h"

namespace solve {

TrustRegionNonlinearSolver::TrustRegionNonlinearSolver(int blockIndex_,
                                                       const input::ConvergenceParameters& convergenceParameters_,
                                                       std::unique_ptr<BlockSystem> system_,
                                                       std::unique_ptr<la::LinearSolver> linearSolver_,
                                                       double initialDelta_)
    : NonlinearSolver(blockIndex_, convergenceParameters_, std::move(system_), std::move(linearSolver_)),
      initialDelta(initialDelta_)
{
}

void TrustRegionNonlinearSolver::minimize(bool loop, unsigned timeStep, const input::SimulationParameters& parameters)
{
    // Cleared before the solve, so that flags and history of an earlier solve do not survive if
    // this one throws midway.
    if (loop) {
        converged = false;
        diverged = false;
        normHistory.clear();
        printSeparatorLine();
    }
    // Comes before the first evaluation, so the system already has this time step and its
    // parameters when evaluateHere runs.
    system->setTimeStep(timeStep, parameters);
    Problem problem(*this);
    // The start point as the assembly leaves it (Dirichlet values imposed); the minimiser then
    // evaluates there once more.
    Eigen::VectorXd x = evaluateHere(problem);
    TimedLinearSolver timed(*linearSolver);
    nls::TrustRegionSolver solver(problem, timed, method(), loop ? maxIterations : 1, tolerance, initialDelta);
    solver.useBuffers(negativeResidual, jacobian);
    if (loop)
        solver.setCallback([this](const nls::Progress& progress) {
            // Every kind other than Step is printed as a divergence.
            if (progress.kind == nls::Progress::Kind::Step)
                printProgress(label(), progress.iteration, progress.norm);
            else
                printDivergence(label(), progress.iteration, progress.norm);
        });
    const nls::TrustRegionResult result = solver.solve(x);
    // The system already holds the point the iteration ends on; the block keeps it.
    system->store(x);
    // When no iteration ran, the result's norm is not taken over.
    if (result.iterations > 0)
        norm = result.norm;
    // A single step also leaves diverged as it was.
    if (loop) {
        converged = result.converged;
        diverged = result.diverged;
        normHistory = result.normHistory;
    }
}

NonlinearSolver::Containers TrustRegionNonlinearSolver::solve(unsigned timeStep,
                                                              const input::SimulationParameters& parameters)
{
    minimize(true, timeStep, parameters);
    return system->containers();
}

NonlinearSolver::Containers TrustRegionNonlinearSolver::step(unsigned timeStep,
                                                             const input::SimulationParameters& parameters)
{
    minimize(false, timeStep, parameters);
    return system->containers();
}

} // namespace solve
