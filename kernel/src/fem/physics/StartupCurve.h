#pragma once

namespace fem {

// Logistic ramp of the Dirichlet values over the first time steps.
class StartupCurve {
public:
    StartupCurve(bool enabled, int numSteps) : enabled(enabled), numSteps(numSteps) {}
    virtual ~StartupCurve() = default;

    // Factor of the 0-based time step: rises along a logistic curve and is 1 from step numSteps - 1 on.
    double getFactor(unsigned step) const;

    bool enabled;
    int numSteps;
};

} // namespace fem
