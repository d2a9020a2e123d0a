#pragma once

#include "fem/physics/solvers/TrustRegionNonlinearSolver.h"

namespace fem {

// Minimises ½‖F‖² of the block by Levenberg-Marquardt; τ is the input's initialDelta.
class LevenbergMarquardtNonlinearSolver : public TrustRegionNonlinearSolver {
public:
    using TrustRegionNonlinearSolver::TrustRegionNonlinearSolver;

protected:
    void minimize(bool loop, unsigned timeStep, const input::SimulationParameters& parameters) override;
};

} // namespace fem
