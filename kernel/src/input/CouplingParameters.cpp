/*
 * Checks the coupling input in two passes; the first fault found ends the check with an exception.
 * The first pass runs whatever the method and refuses laws the kernel does not build. The second
 * runs only under a coupling method and checks the parameters of the law each subdomain has
 * selected. The helpers before validate() turn a failed condition into a message, so it has no
 * result to return.
 */
#include "input/CouplingParameters.h"

#include "input/KeywordTables.h"
#include "units/VoltageUnit.h"

#include <sstream>
#include <stdexcept>

namespace input {
namespace {

void require(bool condition, const char* message)
{
    if (!condition)
        throw std::invalid_argument(message);
}

// Serves the parameters held as plain doubles; those held in unit objects go through their own
// checkPositive. Zero is refused as well.
void requirePositive(double value, const char* name)
{
    if (value <= 0.0) {
        std::ostringstream message;
        message << name << " must be > 0 (is " << value << ")";
        throw std::invalid_argument(message.str());
    }
}

// Tries the text on a throwaway unit object with the value 1.0. Any standard exception from
// setValue becomes false, so the caller can raise a message that names the file.
template <typename Unit>
bool acceptsUnit(const std::string& text)
{
    try {
        Unit unit;
        unit.setValue(1.0, text);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void validateLocalJVFile(const CouplingParameters::LocalJVFileParameters& p)
{
    // Each emptiness test precedes the conversion test, so that a missing unit is reported as
    // missing and not as unknown.
    require(!p.localJVFile.empty(), "Missing local jV file name");
    require(!p.jUnit.empty(), "Missing unit for current in local jV file");
    require(!p.vUnit.empty(), "Missing voltage unit in local jV file");
    require(acceptsUnit<units::VoltageUnit>(p.vUnit), "Unit for voltage in local jV file unknown/unsupported");
}

void validateLocalTempJVFile(const CouplingParameters::LocalTempJVFileParameters& p)
{
    require(!p.localTempJVFileName.empty(), "Missing local jVT file name");
    require(!p.jUnit.empty(), "Missing unit for current in local jVT file");
    require(!p.vUnit.empty(), "Missing voltage unit in local jVT file");
    require(!p.tempUnit.empty(), "Missing temperature unit in local jVT file");
    require(acceptsUnit<units::VoltageUnit>(p.vUnit), "Unit for voltage in local jVT file unknown/unsupported");
    require(acceptsUnit<units::TemperatureUnit>(p.tempUnit),
            "Unit for temperature in local jVT file unknown/unsupported");
}

void validateSubdomain(const CouplingParameters::SubdomainCouplingParameters& s)
{
    require(!s.subdomainName.empty(), "Missing subdomain/material name");
    // Only the parameter block of the chosen law is read; whatever the other blocks hold goes
    // unchecked.
    switch (s.electricCouplingLaw) {
    case ElectricCouplingLaw::Ohm:
        s.ohmParameters.conductivity.checkPositive("stack conductivity");
        s.ohmParameters.stackThickness.checkPositive("stack thickness");
        break;
    case ElectricCouplingLaw::MottGurney:
        requirePositive(s.mottGurneyParameters.relativePermittivity, "relative permittivity");
        s.mottGurneyParameters.stackMobility.checkPositive("stack mobility");
        s.mottGurneyParameters.stackThickness.checkPositive("stack thickness");
        break;
    case ElectricCouplingLaw::DiodeModel:
        requirePositive(s.diodeModelParameters.idealityFactor, "idealityFactor");
        s.diodeModelParameters.parallelConductivity.checkPositive("parallel conductivity");
        s.diodeModelParameters.temperature.checkPositive("temperature");
        break;
    case ElectricCouplingLaw::LocalJvFile: validateLocalJVFile(s.localJVFileParameters); break;
    case ElectricCouplingLaw::LocalTempJvFile: validateLocalTempJVFile(s.localTempJVFileParameters); break;
    case ElectricCouplingLaw::MathExpression:
        require(!s.mathExprParameters.mathExpression.empty(), "Missing math expression");
        require(!s.mathExprParameters.potentialParamName.empty(), "Missing potential parameter name");
        break;
    // Reached by None, for which no parameters are checked; checkLawIsBuilt has already refused
    // the unbuilt laws.
    default: break;
    }
}

bool lawIsBuilt(ElectricCouplingLaw law)
{
    using Law = ElectricCouplingLaw;
    // Works by exclusion: a law added to the enumeration counts as built until it is named here.
    // None counts as built.
    return law != Law::MottGurneyArrhenius && law != Law::AltazinOled && law != Law::AltazinOpv && law != Law::LanzSipv;
}

// The law of every subdomain is built whatever the method, so an unbuilt one fails every run.
void checkLawIsBuilt(const CouplingParameters::SubdomainCouplingParameters& s)
{
    if (lawIsBuilt(s.electricCouplingLaw))
        return;
    std::string keyword;
    std::string supported;
    // One walk over the keyword table serves both halves of the message: the entry of the refused
    // law gives its keyword, the built ones are joined with commas.
    for (const auto& [name, law] : electricCouplingLawKeywords) {
        if (law == s.electricCouplingLaw)
            keyword = name;
        else if (lawIsBuilt(law))
            supported += (supported.empty() ? "" : ", ") + name;
    }
    throw std::invalid_argument("Electric source term not supported - 'electricCouplingLaw' '" + keyword +
                                "' of subdomain '" + s.subdomainName + "' is not in this kernel (supported: " +
                                supported + ")");
}

} // namespace

void CouplingParameters::validate() const
{
    // A loop of its own, so an unbuilt law in the last subdomain is reported before a bad
    // parameter in the first.
    for (const auto& subdomain : subdomainCouplingParameters)
        checkLawIsBuilt(subdomain);
    if (method == CouplingMethod::None)
        return;
    for (const auto& subdomain : subdomainCouplingParameters)
        validateSubdomain(subdomain);
}

} // namespace input
