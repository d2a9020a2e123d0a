#pragma once

#include "fem/physics/laws/ElTransferLaw.h"

namespace fem {

// No current through the stack.
class ElTransferLawNone : public ElTransferLaw {
public:
    using ElTransferLaw::ElTransferLaw;

    double getCurrentDensity(double, double, int) const override { return 0.0; }
    double getCurrentDensityDerivative(double, int) const override { return 0.0; }
};

} // namespace fem
