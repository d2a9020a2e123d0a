#pragma once

#include <memory>
#include <string>

#include "fem/physics/laws/ElTransferLaw.h"
#include "interpolation/SplineInterpolation.h"

namespace fem {

// A measured J-V curve (and optionally L-V), cubic spline inside the table and straight
// continuation outside; every look-up outside the table is counted in the run record.
class ElTransferLawLocalJV : public ElTransferLaw {
public:
    // std::invalid_argument when the current spline cannot be built or a value is not finite;
    // the unit layer's error for an unknown unit text.
    ElTransferLawLocalJV(const input::CouplingParameters::SubdomainCouplingParameters& subdomain,
                         const input::TimeIntegrationParameters& timeIntegration, SimulationInfo* simulationInfo);

    double getCurrentDensity(double voltage, double voltageChange, int meshIdentifier) const override;
    double getCurrentDensityDerivative(double voltage, int meshIdentifier) const override;
    void evaluate(double voltage, double voltageChange, int meshIdentifier, double& currentDensity,
                  double& derivative) const override;
    // The luminance spline (never negative) when there is one, else the efficiency rule.
    double getLuminance(double voltage) const override;

    // This law with its current curve replaced by the dark record's; the luminance stays.
    std::unique_ptr<ElTransferLawLocalJV>
    createDarkCopy(const input::CouplingParameters::LocalJVFileParameters& dark) const;
    // The copy with the subdomain's dark table.
    std::unique_ptr<ElTransferLaw>
    createDarkLaw(const input::CouplingParameters::SubdomainCouplingParameters& subdomain) const override;

    interpolation::SplineInterpolation currentSpline;
    interpolation::SplineInterpolation luminanceSpline;
    std::string subdomainName;

private:
    void buildCurrentSpline(const input::CouplingParameters::LocalJVFileParameters& table);
    void reportOutOfRange(double voltage) const;
};

} // namespace fem
