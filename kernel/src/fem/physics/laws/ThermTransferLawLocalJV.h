#pragma once

#include <string>

#include "fem/physics/laws/ThermTransferLawJouleHeating.h"
#include "interpolation/SplineLinInterpolator.h"

namespace fem {

// The current from a measured J-V-T table at the mean sheet temperature, or at a fixed
// temperature when the temperature is not coupled back (thermal laws other than full coupling).
class ThermTransferLawLocalJV : public ThermTransferLawJouleHeating {
public:
    // std::invalid_argument naming the subdomain and file when the table cannot be interpolated.
    ThermTransferLawLocalJV(const input::CouplingParameters::SubdomainCouplingParameters& subdomain,
                            const input::TimeIntegrationParameters& timeIntegration, bool bothElectrodes,
                            const std::shared_ptr<ElTransferLaw>& elTransferLaw, PowerForm powerForm,
                            const char* lawName);

    bool useFixedTemperature = true;
    double fixedTemperature = 0.0;
    interpolation::SplineLinInterpolator table; // J over (temperature, voltage)

protected:
    double current(double V, double Ttop, double Tbottom) const override;
    Current currentWithDerivatives(double V, double Ttop, double Tbottom) const override;

private:
    double tableTemperature(double Ttop, double Tbottom) const
    {
        return useFixedTemperature ? fixedTemperature : (Ttop + Tbottom) * 0.5;
    }
};

class ThermTransferLawLocalJVOPV : public ThermTransferLawLocalJV {
public:
    ThermTransferLawLocalJVOPV(const input::CouplingParameters::SubdomainCouplingParameters& subdomain,
                               const input::TimeIntegrationParameters& timeIntegration, bool bothElectrodes,
                               const std::shared_ptr<ElTransferLaw>& elTransferLaw)
        : ThermTransferLawLocalJV(subdomain, timeIntegration, bothElectrodes, elTransferLaw, PowerForm::OPV,
                                  "local-temp-jv-file (OPV)")
    {
    }
};

class ThermTransferLawLocalJVOLED : public ThermTransferLawLocalJV {
public:
    ThermTransferLawLocalJVOLED(const input::CouplingParameters::SubdomainCouplingParameters& subdomain,
                                const input::TimeIntegrationParameters& timeIntegration, bool bothElectrodes,
                                const std::shared_ptr<ElTransferLaw>& elTransferLaw)
        : ThermTransferLawLocalJV(subdomain, timeIntegration, bothElectrodes, elTransferLaw, PowerForm::OLED,
                                  "local-temp-jv-file (OLED)")
    {
    }
};

} // namespace fem
