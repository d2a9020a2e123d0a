#include "fem/physics/laws/ElTransferLawMottGurney.h"

#include "core/PhysicalConstants.h"

namespace fem {

ElTransferLawMottGurney::ElTransferLawMottGurney(
    const input::CouplingParameters::SubdomainCouplingParameters& subdomain,
    const input::TimeIntegrationParameters& timeIntegration)
    : ElTransferLaw(subdomain, timeIntegration)
{
    const auto& p = subdomain.mottGurneyParameters;
    const std::string& name = subdomain.subdomainName;
    const char* law = "Mott-Gurney";
    relativePermittivity = requireFinite(p.relativePermittivity, law, name, "relativePermittivity");
    mobility = requireFinite(p.stackMobility.getValueSI(), law, name, "stackMobility");
    thickness = requireFinite(p.stackThickness.getValueSI(), law, name, "stackThickness");
    mottGurneyFactor = requireFinite(relativePermittivity * 9.0 * constants::vacuumPermittivity * mobility /
                                         (thickness * thickness * thickness * 8.0),
                                     law, name, "mottGurneyFactor");
    capacitance = relativePermittivity * constants::vacuumPermittivity / thickness;
    if (!isDirect)
        requireFinite(capacitance / dt, law, name, "capacitance/dt");
}

double ElTransferLawMottGurney::getCurrentDensity(double voltage, double voltageChange, int meshIdentifier) const
{
    const double transient = isDirect ? 0.0 : voltageChange * capacitance / dt;
    return sheetSign(meshIdentifier) * (signOf(voltage) * mottGurneyFactor * voltage * voltage + transient);
}

double ElTransferLawMottGurney::getCurrentDensityDerivative(double voltage, int) const
{
    return 2.0 * signOf(voltage) * mottGurneyFactor * voltage;
}

std::unique_ptr<ElTransferLawMottGurney> ElTransferLawMottGurney::createDarkCopy() const
{
    return std::make_unique<ElTransferLawMottGurney>(*this);
}

std::unique_ptr<ElTransferLaw>
ElTransferLawMottGurney::createDarkLaw(const input::CouplingParameters::SubdomainCouplingParameters&) const
{
    return createDarkCopy();
}

} // namespace fem
