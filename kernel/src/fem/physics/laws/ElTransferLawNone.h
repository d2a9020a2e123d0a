#pragma once

#include "fem/physics/laws/ElTransferLaw.h"

namespace fem {

// No current through the stack.
class ElTransferLawNone : public ElTransferLaw {
public:
    using ElTransferLaw::ElTransferLaw;

    double getCurrentDensity(double, double, int) const override { return 0.0; }
    double getCurrentDensityDerivative(double, int) const override { return 0.0; }
    std::unique_ptr<ElTransferLaw>
    createDarkLaw(const input::CouplingParameters::SubdomainCouplingParameters&) const override
    {
        return std::make_unique<ElTransferLawNone>(*this);
    }
};

} // namespace fem
