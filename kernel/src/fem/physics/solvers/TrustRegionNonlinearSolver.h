#pragma once

#include "fem/physics/solvers/NonlinearSolver.h"
#include "nls/TrustRegionSolver.h"

namespace fem {

class SolutionMap;

// Minimises ½‖F‖² of the block with a trust-region minimiser; the subclass names which one.
class TrustRegionNonlinearSolver : public NonlinearSolver {
public:
    TrustRegionNonlinearSolver(int blockIndex, const SolverBlock& blockData,
                               const input::ConvergenceParameters& convergenceParameters,
                               const input::LinearSolverParameters& linearSolverParameters,
                               const input::CouplingParameters& couplingParameters, const input::Config& config,
                               Discretization& discretization,
                               std::shared_ptr<characterization::PostProcessingManager> postProcessing,
                               TransferLawMap* transferLawMap, SimulationInfo* simulationInfo, double initialDelta);
    TrustRegionNonlinearSolver(int blockIndex, const SolverBlock& blockData,
                               const input::ConvergenceParameters& convergenceParameters,
                               Discretization& discretization, std::shared_ptr<SparseMatrix> matrix,
                               std::shared_ptr<Eigen::VectorXd> rightHandSide, std::unique_ptr<SystemAssembly> assembly,
                               std::unique_ptr<LinearSolver> linearSolver,
                               std::shared_ptr<characterization::PostProcessingManager> postProcessing,
                               SimulationInfo* simulationInfo, double initialDelta);

    Containers solve(unsigned timeStep, const input::SimulationParameters& parameters) override;
    Containers step(unsigned timeStep, const input::SimulationParameters& parameters) override;
    void solveTimeStep(unsigned timeStep, const input::SimulationParameters& parameters) override;

    std::shared_ptr<SolutionMap> solutionMap;
    double initialDelta;

protected:
    // Which minimiser, and the label its progress lines carry.
    virtual nls::TrustRegionMethod method() const = 0;
    virtual const char* label() const = 0;

private:
    // The iteration loop, or with `loop` false a single minimiser step without printing and
    // without touching converged or normHistory.
    void minimize(bool loop, unsigned timeStep, const input::SimulationParameters& parameters);
};

} // namespace fem
