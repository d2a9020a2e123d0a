#include "fem/physics/laws/ThermTransferLawJouleHeating.h"

#include <cmath>

namespace fem {

ThermTransferLawJouleHeating::ThermTransferLawJouleHeating(
    const input::CouplingParameters::SubdomainCouplingParameters& subdomain,
    const input::TimeIntegrationParameters& timeIntegration, bool both, const std::shared_ptr<ElTransferLaw>& electric,
    PowerForm form, const char* law)
    : ThermTransferLaw(subdomain, timeIntegration, both, electric), powerForm(form),
      subdomainName(subdomain.subdomainName)
{
    const auto& p = subdomain.jouleHeatingParameters;
    const std::string& name = subdomainName;
    auto finite = [&](double value, const char* parameter) { return requireFinite(value, law, name, parameter); };
    Tamb = finite(p.ambientTemperature.getValueSI(), "ambientTemperature");
    hTop = finite(p.heatTransferTop.getValueSI(), "heatTransferTop");
    hBottom = finite(p.heatTransferBottom.getValueSI(), "heatTransferBottom");
    d = finite(p.stackThickness.getValueSI(), "stackThickness");
    k = finite(p.verticalThermalConductivity.getValueSI(), "verticalThermalConductivity");
    heatShare = 0.5;
    verticalConductance = k / d;
    if (!bothElectrodes) {
        // The one solved sheet takes all the heat and loses it through both faces.
        heatShare = 1.0;
        verticalConductance = 0.0;
        hTop = hTop + hBottom;
    }
    finite(verticalConductance, "verticalThermalConductivity/stackThickness");
    if (powerForm == PowerForm::OPV)
        Pabs = finite(p.absorbedLightPower.getValueSI(), "absorbedLightPower");
    else
        oneMinusEfficiency = 1.0 - finite(p.oledEfficiency, "oledEfficiency");
}

double ThermTransferLawJouleHeating::power(double V, double J) const
{
    if (powerForm == PowerForm::OPV)
        return V * J + Pabs;
    return oneMinusEfficiency * std::fabs(V * J);
}

void ThermTransferLawJouleHeating::powerDerivatives(double V, const Current& c, double& dPdV, double& dPdT) const
{
    if (powerForm == PowerForm::OPV) {
        dPdV = c.J + V * c.dJdV;
        dPdT = V * c.dJdT;
        return;
    }
    const double sJ = signOf(c.J);
    dPdV = oneMinusEfficiency * (signOf(V) * std::fabs(c.J) + sJ * std::fabs(V) * c.dJdV);
    dPdT = oneMinusEfficiency * std::fabs(V) * sJ * c.dJdT;
}

double ThermTransferLawJouleHeating::evaluateThermalSource(double phiTop, double phiBottom, double Ttop, double Tbottom,
                                                           int meshIdentifier) const
{
    const double V = phiTop - phiBottom;
    const bool top = meshIdentifier == 1;
    const double Town = top ? Ttop : Tbottom;
    const double Tother = top ? Tbottom : Ttop;
    const double hOwn = top ? hTop : hBottom;
    const double P = power(V, current(V, Ttop, Tbottom));
    return -(heatShare * P + verticalConductance * (Tother - Town) - hOwn * (Town - Tamb));
}

double ThermTransferLawJouleHeating::evaluateElectricSource(double phiTop, double phiBottom, double Ttop,
                                                            double Tbottom, int meshIdentifier) const
{
    return sheetSign(meshIdentifier) * current(phiTop - phiBottom, Ttop, Tbottom);
}

ThermTransferLaw::SourcePoint ThermTransferLawJouleHeating::evaluateWithDerivatives(double phiTop, double phiBottom,
                                                                                    double Ttop, double Tbottom,
                                                                                    int meshIdentifier,
                                                                                    int solutionQuantity) const
{
    const double V = phiTop - phiBottom;
    const Current c = currentWithDerivatives(V, Ttop, Tbottom);
    const bool top = meshIdentifier == 1;
    if (solutionQuantity == 1) {
        const double s = sheetSign(meshIdentifier);
        const double s2 = meshIdentifier == 2 ? 1.0 : -1.0;
        return {s * c.J, {s * c.dJdV, s2 * c.dJdV, s * c.dJdT, s * c.dJdT}};
    }
    const double Town = top ? Ttop : Tbottom;
    const double Tother = top ? Tbottom : Ttop;
    const double hOwn = top ? hTop : hBottom;
    double dPdV = 0.0, dPdT = 0.0;
    powerDerivatives(V, c, dPdV, dPdT);
    const double dTop = -heatShare * dPdV;
    return {-(heatShare * power(V, c.J) + verticalConductance * (Tother - Town) - hOwn * (Town - Tamb)),
            {dTop, -dTop, top ? hTop + verticalConductance - heatShare * dPdT : -verticalConductance - heatShare * dPdT,
             top ? -verticalConductance - heatShare * dPdT : hBottom + verticalConductance - heatShare * dPdT}};
}

double ThermTransferLawJouleHeating::electricSourceDerivPotentialTop(double phiTop, double phiBottom, double Ttop,
                                                                     double Tbottom, int meshIdentifier) const
{
    return sheetSign(meshIdentifier) * currentWithDerivatives(phiTop - phiBottom, Ttop, Tbottom).dJdV;
}

double ThermTransferLawJouleHeating::electricSourceDerivPotentialBottom(double phiTop, double phiBottom, double Ttop,
                                                                        double Tbottom, int meshIdentifier) const
{
    const double s2 = meshIdentifier == 2 ? 1.0 : -1.0;
    return s2 * currentWithDerivatives(phiTop - phiBottom, Ttop, Tbottom).dJdV;
}

double ThermTransferLawJouleHeating::electricSourceDerivTemperatureTop(double phiTop, double phiBottom, double Ttop,
                                                                       double Tbottom, int meshIdentifier) const
{
    return sheetSign(meshIdentifier) * currentWithDerivatives(phiTop - phiBottom, Ttop, Tbottom).dJdT;
}

double ThermTransferLawJouleHeating::electricSourceDerivTemperatureBottom(double phiTop, double phiBottom, double Ttop,
                                                                          double Tbottom, int meshIdentifier) const
{
    return electricSourceDerivTemperatureTop(phiTop, phiBottom, Ttop, Tbottom, meshIdentifier);
}

double ThermTransferLawJouleHeating::thermalSourceDerivPotentialTop(double phiTop, double phiBottom, double Ttop,
                                                                    double Tbottom, int) const
{
    const double V = phiTop - phiBottom;
    double dPdV = 0.0, dPdT = 0.0;
    powerDerivatives(V, currentWithDerivatives(V, Ttop, Tbottom), dPdV, dPdT);
    return -heatShare * dPdV;
}

double ThermTransferLawJouleHeating::thermalSourceDerivPotentialBottom(double phiTop, double phiBottom, double Ttop,
                                                                       double Tbottom, int meshIdentifier) const
{
    return -thermalSourceDerivPotentialTop(phiTop, phiBottom, Ttop, Tbottom, meshIdentifier);
}

double ThermTransferLawJouleHeating::thermalSourceDerivTemperatureTop(double phiTop, double phiBottom, double Ttop,
                                                                      double Tbottom, int meshIdentifier) const
{
    const double V = phiTop - phiBottom;
    double dPdV = 0.0, dPdT = 0.0;
    powerDerivatives(V, currentWithDerivatives(V, Ttop, Tbottom), dPdV, dPdT);
    if (meshIdentifier == 1)
        return hTop + verticalConductance - heatShare * dPdT;
    return -verticalConductance - heatShare * dPdT;
}

double ThermTransferLawJouleHeating::thermalSourceDerivTemperatureBottom(double phiTop, double phiBottom, double Ttop,
                                                                         double Tbottom, int meshIdentifier) const
{
    const double V = phiTop - phiBottom;
    double dPdV = 0.0, dPdT = 0.0;
    powerDerivatives(V, currentWithDerivatives(V, Ttop, Tbottom), dPdV, dPdT);
    if (meshIdentifier == 1)
        return -verticalConductance - heatShare * dPdT;
    return hBottom + verticalConductance - heatShare * dPdT;
}

} // namespace fem
