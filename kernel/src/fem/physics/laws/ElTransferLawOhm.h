#pragma once

#include "fem/physics/laws/ElTransferLaw.h"

namespace fem {

// j = sigma*V: the conductivity is taken per area as given; the stack thickness only sets the
// capacitance of the transient term.
class ElTransferLawOhm : public ElTransferLaw {
public:
    ElTransferLawOhm(const input::CouplingParameters::SubdomainCouplingParameters& subdomain,
                     const input::TimeIntegrationParameters& timeIntegration);

    double getCurrentDensity(double voltage, double voltageChange, int meshIdentifier) const override;
    double getCurrentDensityDerivative(double voltage, int meshIdentifier) const override;
    // No light-generated part: the law itself.
    std::unique_ptr<ElTransferLaw>
    createDarkLaw(const input::CouplingParameters::SubdomainCouplingParameters& subdomain) const override;

    double sigma = 0.0;
    double capacitance = 0.0; // F/m^2
};

} // namespace fem
