#pragma once

#include "fem/physics/laws/ThermTransferLawJouleHeating.h"

namespace fem {

// Arrhenius feedback of the mean sheet temperature on the current:
// f = exp((1/Tmeas - 2/(Ttop + Tbottom)) * Ea/kB), 1 at the measurement temperature.
class ThermTransferLawFullCpl : public ThermTransferLawJouleHeating {
public:
    ThermTransferLawFullCpl(const input::CouplingParameters::SubdomainCouplingParameters& subdomain,
                            const input::TimeIntegrationParameters& timeIntegration, bool bothElectrodes,
                            const std::shared_ptr<ElTransferLaw>& elTransferLaw, PowerForm powerForm,
                            const char* lawName);

    double activationEnergy = 0.0;
    double measurementTemperature = 0.0;
    double activationTemperature = 0.0; // Ea/kB
    double inverseMeasurementTemperature = 0.0;

protected:
    double arrheniusFactor(double Ttop, double Tbottom) const;
    // d(ln f)/dT of either sheet temperature.
    double arrheniusSlope(double Ttop, double Tbottom) const;
};

// OLED: the whole current is scaled, J = j*f.
class ThermTransferLawFullCplOLED : public ThermTransferLawFullCpl {
public:
    ThermTransferLawFullCplOLED(const input::CouplingParameters::SubdomainCouplingParameters& subdomain,
                                const input::TimeIntegrationParameters& timeIntegration, bool bothElectrodes,
                                const std::shared_ptr<ElTransferLaw>& elTransferLaw);

protected:
    double current(double V, double Ttop, double Tbottom) const override;
    Current currentWithDerivatives(double V, double Ttop, double Tbottom) const override;
};

// OPV: only the dark part is scaled, J = j + jdark*(f - 1).
class ThermTransferLawFullCplOPV : public ThermTransferLawFullCpl {
public:
    // std::runtime_error "Configuration error: No dark transfer law found" when the electric
    // law has no dark form.
    ThermTransferLawFullCplOPV(const input::CouplingParameters::SubdomainCouplingParameters& subdomain,
                               const input::TimeIntegrationParameters& timeIntegration, bool bothElectrodes,
                               const std::shared_ptr<ElTransferLaw>& elTransferLaw);

    void takeOutOfTableLookUps(std::vector<OutOfTableLookUps>& out) const override
    {
        darkLaw->takeOutOfTableLookUps(out);
    }

    std::shared_ptr<ElTransferLaw> darkLaw;

protected:
    double current(double V, double Ttop, double Tbottom) const override;
    Current currentWithDerivatives(double V, double Ttop, double Tbottom) const override;
};

} // namespace fem
