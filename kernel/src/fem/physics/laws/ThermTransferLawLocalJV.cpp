/*
 * Supplies the current of a sheet from a measured J-V-T table. The constructor converts the three
 * columns to SI units, loads them into the interpolator and decides which temperature later
 * lookups use. After that, both current functions ask tableTemperature for that temperature and
 * read the table at it and at V. Table and lookups must stay in the same units, which is why the
 * conversion comes first.
 */
#include "fem/physics/laws/ThermTransferLawLocalJV.h"

#include <cmath>
#include <stdexcept>
#include <vector>

#include "units/CurrentDensityUnit.h"
#include "units/TemperatureUnit.h"
#include "units/VoltageUnit.h"

namespace fem {

namespace {

// The check runs on the converted value, so it catches input that was not finite as well as a
// conversion that overflows. Rows are reported from 1: a bad values[0] is named as row 1.
std::vector<double> toSI(const std::vector<double>& values, const units::BaseUnit& unit, const std::string& text,
                         const std::string& table, const std::string& column)
{
    std::vector<double> converted;
    converted.reserve(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        converted.push_back(unit.getConverter().toSI(values[i], text));
        if (!std::isfinite(converted.back()))
            throw std::invalid_argument(table + ": " + column + " value in row " + std::to_string(i + 1) +
                                        " is not finite");
    }
    return converted;
}

} // namespace

ThermTransferLawLocalJV::ThermTransferLawLocalJV(
    const input::CouplingParameters::SubdomainCouplingParameters& subdomain,
    const input::TimeIntegrationParameters& timeIntegration, bool both, const std::shared_ptr<ElTransferLaw>& electric,
    PowerForm form, const char* law)
    : ThermTransferLawJouleHeating(subdomain, timeIntegration, both, electric, form, law)
{
    const auto& p = subdomain.localTempJVFileParameters;
    const std::string name =
        "local J-V-T table of material/subdomain \"" + subdomainName + "\" (file \"" + p.localTempJVFileName + "\")";
    const auto T = toSI(p.temperatureValues, units::TemperatureUnit(), p.tempUnit, name, "temperature");
    const auto V = toSI(p.voltageValues, units::VoltageUnit(), p.vUnit, name, "voltage");
    const auto J = toSI(p.currentDensityValues, units::CurrentDensityUnit(), p.jUnit, name, "current density");
    // Throwing here means that no law object exists with a table that cannot be interpolated.
    if (!table.init(T, V, J))
        throw std::invalid_argument(name + ": cannot be interpolated (it needs equal numbers of temperatures, "
                                           "voltages and current densities, at least two temperatures and at least "
                                           "3 distinct voltages at each)");
    const auto coupling = subdomain.thermalCouplingLaw;
    // Only the two full couplings look up at the mean sheet temperature. Every other thermal law,
    // None included, reads the table at fixedTemperature.
    useFixedTemperature = coupling != input::ThermalCouplingLaw::FullElectrothermalCouplingOled &&
                          coupling != input::ThermalCouplingLaw::FullElectrothermalCouplingOpv;
    // Goes through the finite check under full coupling too, although tableTemperature ignores the
    // value there.
    fixedTemperature = requireFinite(p.fixedTemperature.getValueSI(), law, subdomainName, "fixedTemperature");
}

double ThermTransferLawLocalJV::current(double V, double Ttop, double Tbottom) const
{
    // With full coupling, sheets at 300 K and 310 K read the table at 305 K.
    return table.evaluate(tableTemperature(Ttop, Tbottom), V);
}

ThermTransferLawJouleHeating::Current ThermTransferLawLocalJV::currentWithDerivatives(double V, double Ttop,
                                                                                      double Tbottom) const
{
    const double Tm = tableTemperature(Ttop, Tbottom);
    // Tm is the mean of the two sheet temperatures, so each contributes half of the table's slope.
    const double dJdT = useFixedTemperature ? 0.0 : 0.5 * table.evaluateDerivativeLinear(Tm, V);
    // J and dJdV come from the same point (Tm, V), temperature first. At a fixed temperature the
    // sheets cannot move that point, hence the zero dJdT.
    return {table.evaluate(Tm, V), table.evaluateDerivativeSpline(Tm, V), dJdT};
}

} // namespace fem
