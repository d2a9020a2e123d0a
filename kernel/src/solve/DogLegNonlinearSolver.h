#pragma once

#include "solve/TrustRegionNonlinearSolver.h"

namespace solve {

// Minimises ½‖F‖² of the block by Powell's dog-leg; the first trust radius is initialDelta.
class DogLegNonlinearSolver : public TrustRegionNonlinearSolver {
public:
    using TrustRegionNonlinearSolver::TrustRegionNonlinearSolver;

protected:
    nls::TrustRegionMethod method() const override { return nls::TrustRegionMethod::DogLeg; }
    const char* label() const override { return "Dogleg"; }
};

} // namespace solve
