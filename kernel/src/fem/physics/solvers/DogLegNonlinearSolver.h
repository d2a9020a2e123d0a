#pragma once

#include "fem/physics/solvers/TrustRegionNonlinearSolver.h"

namespace fem {

// Minimises ½‖F‖² of the block by Powell's dog-leg; the first trust radius is initialDelta.
class DogLegNonlinearSolver : public TrustRegionNonlinearSolver {
public:
    using TrustRegionNonlinearSolver::TrustRegionNonlinearSolver;

protected:
    void minimize(bool loop, unsigned timeStep, const input::SimulationParameters& parameters) override;
};

} // namespace fem
