/*
 * Joule heating whose current comes from the electric law and ignores both sheet temperatures. The
 * common class inherits the base constructor and overrides the two current functions; the two
 * classes below it only fix the power form and the law name.
 */
#pragma once

#include "fem/physics/laws/ThermTransferLawJouleHeating.h"

namespace fem {

// Joule heating without feedback of the temperature on the current.
class ThermTransferLawNoCpl : public ThermTransferLawJouleHeating {
public:
    using ThermTransferLawJouleHeating::ThermTransferLawJouleHeating;

protected:
    // The temperatures are part of the shared signature and go unused in this law.
    double current(double V, double Ttop, double Tbottom) const override;
    Current currentWithDerivatives(double V, double Ttop, double Tbottom) const override;
};

// Adds Pabs to V*J, which keeps its sign, so a cell delivering power lowers the heat.
class ThermTransferLawNoCplOPV : public ThermTransferLawNoCpl {
public:
    ThermTransferLawNoCplOPV(const input::CouplingParameters::SubdomainCouplingParameters& subdomain,
                             const input::TimeIntegrationParameters& timeIntegration, bool bothElectrodes,
                             const std::shared_ptr<ElTransferLaw>& elTransferLaw)
        : ThermTransferLawNoCpl(subdomain, timeIntegration, bothElectrodes, elTransferLaw, PowerForm::OPV,
                                "joule-heating-only-opv")
    {
    }
};

// Heats by the part of |V*J| given by 1 - eta.
class ThermTransferLawNoCplOLED : public ThermTransferLawNoCpl {
public:
    ThermTransferLawNoCplOLED(const input::CouplingParameters::SubdomainCouplingParameters& subdomain,
                              const input::TimeIntegrationParameters& timeIntegration, bool bothElectrodes,
                              const std::shared_ptr<ElTransferLaw>& elTransferLaw)
        : ThermTransferLawNoCpl(subdomain, timeIntegration, bothElectrodes, elTransferLaw, PowerForm::OLED,
                                "joule-heating-only-oled")
    {
    }
};

} // namespace fem
