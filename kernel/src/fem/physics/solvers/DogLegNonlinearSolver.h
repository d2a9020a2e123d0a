/*
 * Declares the dog-leg variant of the block's nonlinear solver, which adds a solution map and a
 * starting trust radius to the common base. It can be built from input parameters or around an
 * existing system.
 */
#pragma once

#include "fem/physics/solvers/NonlinearSolver.h"

namespace fem {

// A forward declaration is enough for the shared_ptr member; code that calls into the map needs
// the full type.
class SolutionMap;

// Minimises ½‖F‖² of the block by Powell's dog-leg; the first trust radius is initialDelta.
class DogLegNonlinearSolver : public NonlinearSolver {
public:
    DogLegNonlinearSolver(int blockIndex, const SolverBlock& blockData,
                                      const input::ConvergenceParameters& convergenceParameters,
                                      const input::LinearSolverParameters& linearSolverParameters,
                                      const input::CouplingParameters& couplingParameters,
                                      const input::Config& config, Discretization& discretization,
                                      std::shared_ptr<PostProcessingManager> postProcessing,
                                      TransferLawMap* transferLawMap, SimulationInfo* simulationInfo,
                                      double initialDelta);
    // Takes a ready system: the matrix and right-hand side stay shared with the caller, while the
    // assembly and linear solver are handed over for good.
    DogLegNonlinearSolver(int blockIndex, const SolverBlock& blockData,
                                      const input::ConvergenceParameters& convergenceParameters,
                                      Discretization& discretization, std::shared_ptr<SparseMatrix> matrix,
                                      std::shared_ptr<Eigen::VectorXd> rightHandSide,
                                      std::unique_ptr<SystemAssembly> assembly,
                                      std::unique_ptr<LinearSolver> linearSolver,
                                      std::shared_ptr<PostProcessingManager> postProcessing,
                                      SimulationInfo* simulationInfo, double initialDelta);

    Containers solve(unsigned timeStep, const input::SimulationParameters& parameters) override;
    Containers step(unsigned timeStep, const input::SimulationParameters& parameters) override;
    void solveTimeStep(unsigned timeStep, const input::SimulationParameters& parameters) override;

    // Must be set before a minimisation, which fetches the second solution from it.
    std::shared_ptr<SolutionMap> solutionMap;
    // Passed to the trust-region loop at each minimisation.
    double initialDelta;
};

} // namespace fem
