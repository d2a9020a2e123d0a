#include "fem/physics/laws/ElTransferLawOhm.h"

#include "core/PhysicalConstants.h"

namespace fem {

namespace {
// The stack is taken as a dielectric of relative permittivity 3.
constexpr double stackPermittivity = 3.0 * constants::vacuumPermittivity;
} // namespace

ElTransferLawOhm::ElTransferLawOhm(const input::CouplingParameters::SubdomainCouplingParameters& subdomain,
                                   const input::TimeIntegrationParameters& timeIntegration)
    : ElTransferLaw(subdomain, timeIntegration)
{
    const std::string& name = subdomain.subdomainName;
    sigma = requireFinite(subdomain.ohmParameters.conductivity.getValueSI(), "Ohm", name, "conductivity");
    const double d = requireFinite(subdomain.ohmParameters.stackThickness.getValueSI(), "Ohm", name, "stackThickness");
    capacitance = stackPermittivity / d;
    if (!isDirect)
        requireFinite(capacitance / dt, "Ohm", name, "capacitance/dt");
}

double ElTransferLawOhm::getCurrentDensity(double voltage, double voltageChange, int meshIdentifier) const
{
    double j = sheetSign(meshIdentifier) * sigma * voltage;
    if (!isDirect)
        j += voltageChange * capacitance / dt;
    return j;
}

double ElTransferLawOhm::getCurrentDensityDerivative(double, int) const { return sigma; }

std::unique_ptr<ElTransferLaw>
ElTransferLawOhm::createDarkLaw(const input::CouplingParameters::SubdomainCouplingParameters&) const
{
    return std::make_unique<ElTransferLawOhm>(*this);
}

} // namespace fem
