#pragma once

#include "nls/TrustRegionSolver.h"
#include "solve/NonlinearSolver.h"

namespace solve {

// Minimises ½‖F‖² of the block with a trust-region minimiser; the subclass names which one.
class TrustRegionNonlinearSolver : public NonlinearSolver {
public:
    TrustRegionNonlinearSolver(int blockIndex, const input::ConvergenceParameters& convergenceParameters,
                               std::unique_ptr<BlockSystem> system, std::unique_ptr<la::LinearSolver> linearSolver,
                               double initialDelta);

    Containers solve(unsigned timeStep, const input::SimulationParameters& parameters) override;
    Containers step(unsigned timeStep, const input::SimulationParameters& parameters) override;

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

} // namespace solve
