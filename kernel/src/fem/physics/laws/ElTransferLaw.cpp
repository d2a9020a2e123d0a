/*
 * Holds what the transfer laws share: the time-step settings, the check of input numbers, and
 * default versions of the combined look-ups. The defaults are built from the two pure virtual
 * functions, so a law that supplies only those already works; a law overrides evaluate or
 * evaluateForBothSheets to save repeated work and must then return the same values.
 */
#include "fem/physics/laws/ElTransferLaw.h"

#include <cmath>
#include <sstream>
#include <stdexcept>

namespace fem {

ElTransferLaw::ElTransferLaw(const input::CouplingParameters::SubdomainCouplingParameters& subdomain,
                             const input::TimeIntegrationParameters& timeIntegration)
    : isDirect(timeIntegration.mode == input::TimeIntegrationMode::Direct),
      dt(timeIntegration.oneStepTheta.dt.getValueSI()), currentEfficiency(subdomain.currentEfficiency.getValueSI())
{
    // Checked in direct mode too, although the step is only divided by in transient runs. Zero is
    // finite and passes here.
    requireFinite(dt, "electric transfer", subdomain.subdomainName, "dt");
    requireFinite(currentEfficiency, "electric transfer", subdomain.subdomainName, "currentEfficiency");
}

ElTransferLaw::~ElTransferLaw() = default;

void ElTransferLaw::evaluate(double voltage, double voltageChange, int meshIdentifier, double& currentDensity,
                             double& derivative) const
{
    currentDensity = getCurrentDensity(voltage, voltageChange, meshIdentifier);
    derivative = getCurrentDensityDerivative(voltage, meshIdentifier);
}

void ElTransferLaw::evaluateForBothSheets(double voltage, double voltageChange, double& top, double& topDerivative,
                                          double& bottom, double& bottomDerivative) const
{
    evaluate(voltage, voltageChange, 1, top, topDerivative);
    evaluate(voltage, voltageChange, 2, bottom, bottomDerivative);
}

double ElTransferLaw::getLuminance(double voltage) const
{
    // Leaves before the law is asked, so a law without an efficiency costs no look-up.
    if (currentEfficiency == 0.0)
        return 0.0;
    // A voltage change of 0 drops the capacitive current, which must not produce light; fabs makes
    // the result independent of the current's direction.
    return std::fabs(getCurrentDensity(voltage, 0.0, 1) * currentEfficiency);
}

std::unique_ptr<ElTransferLaw>
ElTransferLaw::createDarkLaw(const input::CouplingParameters::SubdomainCouplingParameters&) const
{
    throw std::runtime_error("Configuration error: No dark transfer law found");
}

double requireFinite(double value, const std::string& law, const std::string& subdomain, const std::string& parameter)
{
    if (!std::isfinite(value)) {
        std::ostringstream message;
        message << law << " law of material/subdomain \"" << subdomain << "\": parameter '" << parameter
                << "' is not finite (" << value << ")";
        throw std::invalid_argument(message.str());
    }
    return value;
}

double signOf(double x)
{
    // Catches -0.0 as well, which compares equal to 0 but has its sign bit set and would otherwise
    // give -1.
    if (x == 0.0)
        return 0.0;
    return std::signbit(x) ? -1.0 : 1.0;
}

} // namespace fem
