#pragma once

#include <memory>

#include "fem/physics/laws/ElTransferLaw.h"

namespace fem {

// Space-charge-limited current 9/8*eps0*epsr*mu*V^2/d^3, made odd in V.
class ElTransferLawMottGurney : public ElTransferLaw {
public:
    ElTransferLawMottGurney(const input::CouplingParameters::SubdomainCouplingParameters& subdomain,
                            const input::TimeIntegrationParameters& timeIntegration);

    double getCurrentDensity(double voltage, double voltageChange, int meshIdentifier) const override;
    double getCurrentDensityDerivative(double voltage, int meshIdentifier) const override;

    // The law has no light-generated part: the dark law is the law itself.
    std::unique_ptr<ElTransferLawMottGurney> createDarkCopy() const;
    std::unique_ptr<ElTransferLaw>
    createDarkLaw(const input::CouplingParameters::SubdomainCouplingParameters& subdomain) const override;

    double relativePermittivity = 0.0;
    double mobility = 0.0;
    double thickness = 0.0;
    double mottGurneyFactor = 0.0;
    double capacitance = 0.0; // F/m^2
};

} // namespace fem
