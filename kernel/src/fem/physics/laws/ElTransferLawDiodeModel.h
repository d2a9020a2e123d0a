#pragma once

#include <memory>

#include "fem/physics/laws/ElTransferLaw.h"

namespace fem {

// One-diode model j = J0*(exp(qV/(n kB T)) - 1) - Jsc + Gp*V.
class ElTransferLawDiodeModel : public ElTransferLaw {
public:
    ElTransferLawDiodeModel(const input::CouplingParameters::SubdomainCouplingParameters& subdomain,
                            const input::TimeIntegrationParameters& timeIntegration);

    double getCurrentDensity(double voltage, double voltageChange, int meshIdentifier) const override;
    double getCurrentDensityDerivative(double voltage, int meshIdentifier) const override;
    void evaluate(double voltage, double voltageChange, int meshIdentifier, double& currentDensity,
                  double& derivative) const override;

    // The same diode without the short-circuit current.
    std::unique_ptr<ElTransferLawDiodeModel> createDarkCopy() const;
    std::unique_ptr<ElTransferLaw>
    createDarkLaw(const input::CouplingParameters::SubdomainCouplingParameters& subdomain) const override;

    double J0 = 0.0;
    double c0 = 0.0;
    double idealityFactor = 0.0;
    double temperature = 0.0;
    double inverseThermalVoltage = 0.0;
    double Gp = 0.0;
};

// Capacitance per area of the stack assumed by the diode and table laws: relative permittivity 3,
// thickness 100 nm.
double defaultStackCapacitance();

} // namespace fem
