/*
 * Builds an electric and a thermal law for each subdomain entry of the input and hands them out by
 * subdomain name. The constructor makes the electric law first and passes it to the thermal
 * factory, since thermal laws such as the Joule heating ones take their current from it. The two
 * factories choose the classes from the coupling enums and throw for a law they do not know, which
 * makes the whole construction fail. Counts of lookups outside the tables are gathered from both
 * maps and put back in order.
 */
#include "fem/physics/laws/TransferLawMap.h"

#include <algorithm>
#include <stdexcept>

#include "fem/physics/laws/ElTransferLawDiodeModel.h"
#include "fem/physics/laws/ElTransferLawLocalJV.h"
#include "fem/physics/laws/ElTransferLawMathExpr.h"
#include "fem/physics/laws/ElTransferLawMottGurney.h"
#include "fem/physics/laws/ElTransferLawNone.h"
#include "fem/physics/laws/ElTransferLawOhm.h"
#include "fem/physics/laws/ThermTransferLawFullCpl.h"
#include "fem/physics/laws/ThermTransferLawLocalJV.h"
#include "fem/physics/laws/ThermTransferLawNoCpl.h"

namespace fem {

TransferLawMap::TransferLawMap(const input::SimulationParameters& parameters)
{
    const auto& coupling = parameters.couplingElectric;
    const bool bothElectrodes = input::solvesBothElectrodes(coupling.method);
    for (const auto& entry : coupling.subdomainCouplingParameters) {
        std::shared_ptr<ElTransferLaw> electric = createElTransferLaw(entry, parameters.timeIntegration);
        // A repeated subdomain name replaces the earlier entry. Both maps are overwritten in the
        // same pass, so the electric and thermal law under a name still belong together.
        elTransferLaws[entry.subdomainName] = electric;
        thermTransferLaws[entry.subdomainName] =
            createThermTransferLaw(entry, parameters.timeIntegration, bothElectrodes, electric);
    }
}

TransferLawMap::~TransferLawMap()
{
    // Clearing by hand keeps the thermal laws first even if the order of the members changes.
    thermTransferLaws.clear();
    elTransferLaws.clear();
}

ElTransferLaw* TransferLawMap::getElTransferLaw(const std::string& name) const
{
    const auto found = elTransferLaws.find(name);
    if (found == elTransferLaws.end())
        throw std::invalid_argument("No electric transfer law found for material/subdomain " + name);
    // The map keeps ownership: callers must not delete the pointer or use it after the map is
    // gone.
    return found->second.get();
}

ThermTransferLaw* TransferLawMap::getThermTransferLaw(const std::string& name) const
{
    const auto found = thermTransferLaws.find(name);
    if (found == thermTransferLaws.end())
        throw std::invalid_argument("No thermal transfer law found for material/subdomain " + name);
    return found->second.get();
}

std::unique_ptr<ElTransferLaw>
createElTransferLaw(const input::CouplingParameters::SubdomainCouplingParameters& subdomain,
                    const input::TimeIntegrationParameters& timeIntegration)
{
    using Law = input::ElectricCouplingLaw;
    switch (subdomain.electricCouplingLaw) {
    case Law::None:
    // The electric law is then only a placeholder, and the current has to come from the thermal
    // law.
    case Law::LocalTempJvFile: // the J-V-T table lives in the thermal law
        return std::make_unique<ElTransferLawNone>(subdomain, timeIntegration);
    case Law::Ohm: return std::make_unique<ElTransferLawOhm>(subdomain, timeIntegration);
    case Law::MottGurney: return std::make_unique<ElTransferLawMottGurney>(subdomain, timeIntegration);
    case Law::DiodeModel: return std::make_unique<ElTransferLawDiodeModel>(subdomain, timeIntegration);
    case Law::LocalJvFile: return std::make_unique<ElTransferLawLocalJV>(subdomain, timeIntegration);
    case Law::MathExpression: return std::make_unique<ElTransferLawMathExpr>(subdomain, timeIntegration);
    default: throw std::runtime_error("Electric source term not supported");
    }
}

std::unique_ptr<ThermTransferLaw>
createThermTransferLaw(const input::CouplingParameters::SubdomainCouplingParameters& subdomain,
                       const input::TimeIntegrationParameters& timeIntegration, bool bothElectrodes,
                       const std::shared_ptr<ElTransferLaw>& electric)
{
    using Thermal = input::ThermalCouplingLaw;
    const Thermal thermal = subdomain.thermalCouplingLaw;
    // Has to be decided before the switch: the laws chosen there would be given the placeholder
    // electric law instead of the table.
    if (subdomain.electricCouplingLaw == input::ElectricCouplingLaw::LocalTempJvFile) {
        if (thermal == Thermal::JouleHeatingOnlyOled || thermal == Thermal::FullElectrothermalCouplingOled)
            return std::make_unique<ThermTransferLawLocalJVOLED>(subdomain, timeIntegration, bothElectrodes, electric);
        // Every thermal law other than the two OLED ones ends here. Even Thermal::None gets the
        // OPV table law, which then reads its table at the fixed temperature.
        return std::make_unique<ThermTransferLawLocalJVOPV>(subdomain, timeIntegration, bothElectrodes, electric);
    }
    switch (thermal) {
    case Thermal::None:
        return std::make_unique<ThermTransferLawNone>(subdomain, timeIntegration, bothElectrodes, electric);
    case Thermal::JouleHeatingOnlyOled:
        return std::make_unique<ThermTransferLawNoCplOLED>(subdomain, timeIntegration, bothElectrodes, electric);
    case Thermal::JouleHeatingOnlyOpv:
        return std::make_unique<ThermTransferLawNoCplOPV>(subdomain, timeIntegration, bothElectrodes, electric);
    case Thermal::FullElectrothermalCouplingOled:
        return std::make_unique<ThermTransferLawFullCplOLED>(subdomain, timeIntegration, bothElectrodes, electric);
    case Thermal::FullElectrothermalCouplingOpv:
        return std::make_unique<ThermTransferLawFullCplOPV>(subdomain, timeIntegration, bothElectrodes, electric);
    default: throw std::runtime_error("Thermal source term not supported");
    }
}

// Can be const although it empties the counters, because the laws are reached through pointers.
std::vector<OutOfTableLookUps> TransferLawMap::takeOutOfTableLookUps() const
{
    std::vector<OutOfTableLookUps> out;
    for (const auto& entry : elTransferLaws)
        entry.second->takeOutOfTableLookUps(out);
    for (const auto& entry : thermTransferLaws)
        entry.second->takeOutOfTableLookUps(out);
    // The loops collect by map and then by name, not by time. If an electric law counted at
    // sequence 5 and a thermal one at 2, the thermal entry moves to the front; entries with equal
    // sequence stay in collection order.
    std::stable_sort(out.begin(), out.end(),
                     [](const OutOfTableLookUps& a, const OutOfTableLookUps& b) { return a.sequence < b.sequence; });
    return out;
}

} // namespace fem
