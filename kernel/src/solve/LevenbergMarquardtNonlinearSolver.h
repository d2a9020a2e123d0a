#pragma once

#include "solve/TrustRegionNonlinearSolver.h"

namespace solve {

// Minimises ½‖F‖² of the block by Levenberg-Marquardt; τ is the input's initialDelta.
class LevenbergMarquardtNonlinearSolver : public TrustRegionNonlinearSolver {
public:
    using TrustRegionNonlinearSolver::TrustRegionNonlinearSolver;

protected:
    nls::TrustRegionMethod method() const override { return nls::TrustRegionMethod::LevenbergMarquardt; }
    const char* label() const override { return "LM"; }
};

} // namespace solve
