#include "fem/physics/laws/ThermTransferLawFullCpl.h"

#include <cmath>

#include "core/PhysicalConstants.h"

namespace fem {

ThermTransferLawFullCpl::ThermTransferLawFullCpl(
    const input::CouplingParameters::SubdomainCouplingParameters& subdomain,
    const input::TimeIntegrationParameters& timeIntegration, bool both, const std::shared_ptr<ElTransferLaw>& electric,
    PowerForm form, const char* law)
    : ThermTransferLawJouleHeating(subdomain, timeIntegration, both, electric, form, law)
{
    const auto& p = subdomain.thermalToElectricCouplingParameters;
    activationEnergy = requireFinite(p.activationEnergy.getValueSI(), law, subdomainName, "activationEnergy");
    measurementTemperature =
        requireFinite(p.measurementTemperature.getValueSI(), law, subdomainName, "measurementTemperature");
    activationTemperature = activationEnergy / constants::boltzmann;
    inverseMeasurementTemperature =
        requireFinite(1.0 / measurementTemperature, law, subdomainName, "1/measurementTemperature");
}

double ThermTransferLawFullCpl::arrheniusFactor(double Ttop, double Tbottom) const
{
    return std::exp((inverseMeasurementTemperature - 2.0 / (Ttop + Tbottom)) * activationTemperature);
}

double ThermTransferLawFullCpl::arrheniusSlope(double Ttop, double Tbottom) const
{
    const double sum = Ttop + Tbottom;
    return 2.0 * activationTemperature / (sum * sum);
}

ThermTransferLawFullCplOLED::ThermTransferLawFullCplOLED(
    const input::CouplingParameters::SubdomainCouplingParameters& subdomain,
    const input::TimeIntegrationParameters& timeIntegration, bool both, const std::shared_ptr<ElTransferLaw>& electric)
    : ThermTransferLawFullCpl(subdomain, timeIntegration, both, electric, PowerForm::OLED,
                              "full-electrothermal-coupling-oled")
{
}

double ThermTransferLawFullCplOLED::current(double V, double Ttop, double Tbottom) const
{
    return elTransferLaw->getCurrentDensity(V, 0.0, 1) * arrheniusFactor(Ttop, Tbottom);
}

ThermTransferLawJouleHeating::Current ThermTransferLawFullCplOLED::currentWithDerivatives(double V, double Ttop,
                                                                                          double Tbottom) const
{
    const double f = arrheniusFactor(Ttop, Tbottom);
    double j = 0.0, djdv = 0.0;
    elTransferLaw->evaluate(V, 0.0, 1, j, djdv);
    const double J = j * f;
    return {J, djdv * f, arrheniusSlope(Ttop, Tbottom) * J};
}

ThermTransferLawFullCplOPV::ThermTransferLawFullCplOPV(
    const input::CouplingParameters::SubdomainCouplingParameters& subdomain,
    const input::TimeIntegrationParameters& timeIntegration, bool both, const std::shared_ptr<ElTransferLaw>& electric)
    : ThermTransferLawFullCpl(subdomain, timeIntegration, both, electric, PowerForm::OPV,
                              "full-electrothermal-coupling-opv"),
      darkLaw(electric->createDarkLaw(subdomain))
{
}

double ThermTransferLawFullCplOPV::current(double V, double Ttop, double Tbottom) const
{
    return elTransferLaw->getCurrentDensity(V, 0.0, 1) +
           darkLaw->getCurrentDensity(V, 0.0, 1) * (arrheniusFactor(Ttop, Tbottom) - 1.0);
}

ThermTransferLawJouleHeating::Current ThermTransferLawFullCplOPV::currentWithDerivatives(double V, double Ttop,
                                                                                         double Tbottom) const
{
    const double f = arrheniusFactor(Ttop, Tbottom);
    double j = 0.0, djdv = 0.0, dark = 0.0, darkSlope = 0.0;
    elTransferLaw->evaluate(V, 0.0, 1, j, djdv);
    darkLaw->evaluate(V, 0.0, 1, dark, darkSlope);
    return {j + dark * (f - 1.0), djdv + darkSlope * (f - 1.0), arrheniusSlope(Ttop, Tbottom) * dark * f};
}

} // namespace fem
