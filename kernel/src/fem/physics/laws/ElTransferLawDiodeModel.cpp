/*
 * Evaluates a one-diode current with a parallel conductance and, in transient runs, a capacitive
 * current. The constructor reduces the inputs to a few constants and refuses those that are not
 * finite, so an evaluation costs one exponential and a few sums. The dark form is a copy in which
 * only the constant term differs.
 */
#include "fem/physics/laws/ElTransferLawDiodeModel.h"

#include <cmath>

#include "core/PhysicalConstants.h"

namespace fem {

// With the vacuum permittivity of about 8.854e-12 F/m this comes to about 2.66e-4 F/m^2.
double defaultStackCapacitance() { return 3.0 * constants::vacuumPermittivity / 1e-7; }

ElTransferLawDiodeModel::ElTransferLawDiodeModel(
    const input::CouplingParameters::SubdomainCouplingParameters& subdomain,
    const input::TimeIntegrationParameters& timeIntegration)
    : ElTransferLaw(subdomain, timeIntegration)
{
    const auto& p = subdomain.diodeModelParameters;
    const std::string& name = subdomain.subdomainName;
    const char* law = "diode-model";
    J0 = requireFinite(p.darkSaturationCurrent.getValueSI(), law, name, "darkSaturationCurrent");
    const double Jsc = requireFinite(p.shortCircuitCurrent.getValueSI(), law, name, "shortCircuitCurrent");
    // Folds the -1 of the diode term and the short-circuit current into one constant. With J0 = 1
    // and Jsc = 200, c0 is -201, and at V = 0 the current is 1 - 201 = -200.
    c0 = -J0 - Jsc;
    idealityFactor = requireFinite(p.idealityFactor, law, name, "idealityFactor");
    temperature = requireFinite(p.temperature.getValueSI(), law, name, "temperature");
    // Checking the quotient also catches a temperature or ideality factor of 0, each finite by
    // itself but making the division infinite.
    inverseThermalVoltage = requireFinite(
        constants::elementaryCharge / (temperature * constants::boltzmann * idealityFactor), law, name, "q/(n*kB*T)");
    Gp = requireFinite(p.parallelConductivity.getValueSI(), law, name, "parallelConductivity");
    // A dt of 0 passes the base class and is stopped here; direct mode never divides by it.
    if (!isDirect)
        requireFinite(defaultStackCapacitance() / dt, law, name, "capacitance/dt");
}

double ElTransferLawDiodeModel::getCurrentDensity(double voltage, double voltageChange, int meshIdentifier) const
{
    const double transient = isDirect ? 0.0 : voltageChange * defaultStackCapacitance() / dt;
    return sheetSign(meshIdentifier) * (J0 * std::exp(inverseThermalVoltage * voltage) + Gp * voltage + c0 + transient);
}

double ElTransferLawDiodeModel::getCurrentDensityDerivative(double voltage, int) const
{
    // The slope has neither the sheet sign nor the capacitive term, so the mesh argument stays
    // unnamed.
    return inverseThermalVoltage * J0 * std::exp(inverseThermalVoltage * voltage) + Gp;
}

void ElTransferLawDiodeModel::evaluate(double voltage, double voltageChange, int meshIdentifier,
                                       double& currentDensity, double& derivative) const
{
    // One exponential for both; the sums as in the two single calls.
    const double e = std::exp(inverseThermalVoltage * voltage);
    const double transient = isDirect ? 0.0 : voltageChange * defaultStackCapacitance() / dt;
    currentDensity = sheetSign(meshIdentifier) * (J0 * e + Gp * voltage + c0 + transient);
    derivative = inverseThermalVoltage * J0 * e + Gp;
}

std::unique_ptr<ElTransferLawDiodeModel> ElTransferLawDiodeModel::createDarkCopy() const
{
    auto dark = std::make_unique<ElTransferLawDiodeModel>(*this);
    // Without Jsc the constant only cancels the exponential at V = 0, so the dark current there is
    // zero.
    dark->c0 = -J0;
    return dark;
}

std::unique_ptr<ElTransferLaw>
ElTransferLawDiodeModel::createDarkLaw(const input::CouplingParameters::SubdomainCouplingParameters&) const
{
    return createDarkCopy();
}

} // namespace fem
