/*
 * Gives CouplingParameters::validate mostly single defects and compares the message it throws.
 * Each parameterized case starts from two valid Ohm subdomains, switches the second to the law
 * under test and lets a function adjust its parameters. The set helpers fill in what a law needs,
 * so that a case can then break one value. Where a case breaks two values, it fixes which check
 * comes first. The last test shows what is still examined when no coupling method is chosen.
 */
#include "input/CouplingParameters.h"

#include "InputTestSupport.h"

#include <gtest/gtest.h>

namespace {

using Subdomain = input::CouplingParameters::SubdomainCouplingParameters;
using Law = input::ElectricCouplingLaw;

// Conductivity and thickness are the values the Ohm cases find checked, so the result passes
// validation as returned. Parameters of the other laws keep their defaults.
Subdomain ohmSubdomain()
{
    Subdomain s;
    s.subdomainName = "electrode";
    s.electricCouplingLaw = Law::Ohm;
    s.ohmParameters.conductivity.setValue(1, "S/m");
    s.ohmParameters.stackThickness.setValue(100, "nm");
    return s;
}

struct CouplingCase {
    const char* name;
    Law law;
    std::function<void(Subdomain&)> change;
    std::string message; // "" passes
};

class CouplingValidation : public ::testing::TestWithParam<CouplingCase> {};

TEST_P(CouplingValidation, GivesItsMessage)
{
    input::CouplingParameters coupling;
    coupling.method = input::CouplingMethod::Piccard;
    // The first subdomain stays valid, so validation has to go past it, and a message can arise
    // from the second alone.
    coupling.subdomainCouplingParameters = {ohmSubdomain(), ohmSubdomain()};
    // The reference would dangle if the vector grew, so both entries are in place before it is
    // taken.
    Subdomain& second = coupling.subdomainCouplingParameters[1];
    second.subdomainName = "cell";
    second.electricCouplingLaw = GetParam().law;
    // Runs after name and law are set, so a case can override either; missing_name clears the name
    // here.
    GetParam().change(second);
    EXPECT_EQ(inputtest::invalidArgumentOf([&] { coupling.validate(); }), GetParam().message);
}

// The relative permittivity keeps its default, which must be positive for mott_valid to pass. The
// mott_mobility case does not call this helper: it sets the thickness alone, and the untouched
// mobility is reported as 0.
void setMott(Subdomain& s)
{
    s.mottGurneyParameters.stackMobility.setValue(1, "cm^2/Vs");
    s.mottGurneyParameters.stackThickness.setValue(1, "um");
}

// The ideality factor keeps its default, which passes in diode_valid_with_zero_currents. The
// diode_parallel case sets the temperature alone to show that an unset parallel conductivity is
// reported as 0.
void setDiode(Subdomain& s)
{
    s.diodeModelParameters.parallelConductivity.setValue(1, "S/m^2");
    s.diodeModelParameters.temperature.setValue(300, "K");
}

void setJV(Subdomain& s)
{
    s.localJVFileParameters.localJVFile = "jv.csv";
    s.localJVFileParameters.jUnit = "mA/cm^2";
    s.localJVFileParameters.vUnit = "V";
}

// Uses mV where setJV uses V, so the valid cases of the two file laws cover both voltage units.
void setJVT(Subdomain& s)
{
    auto& p = s.localTempJVFileParameters;
    p.localTempJVFileName = "jvt.csv";
    p.jUnit = "mA/cm^2";
    p.vUnit = "mV";
    p.tempUnit = "K";
}

// The potential name V is the symbol that occurs inside exp(V). Nothing here declares j0, and
// expression_valid still passes.
void setExpression(Subdomain& s)
{
    s.mathExprParameters.mathExpression = "j0*(exp(V)-1)";
    s.mathExprParameters.potentialParamName = "V";
}

// Common end of the messages for quantities that must be positive. The cases wrap the first part
// in std::string because two character pointers cannot be added: "stack thickness (length)"
// becomes "stack thickness (length) must be a positive value (is 0)."
const char* const nonPositive = " must be a positive value (is 0).";

// Laws with parameters have a valid case followed by failing ones. The three laws at the end are
// refused for their keyword alone: lanz_not_built also zeroes the conductivity, yet the message
// names the law and the subdomain 'cell'. Case names become part of the test names, so they are
// limited to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Input, CouplingValidation,
    ::testing::Values(
        CouplingCase{"missing_name", Law::None, [](auto& s) { s.subdomainName.clear(); },
                     "Missing subdomain/material name"},
        CouplingCase{"ohm_valid", Law::Ohm, [](auto&) {}, ""},
        CouplingCase{"ohm_conductivity_first", Law::Ohm,
                     [](auto& s) {
                         // Both values are bad and the conductivity message must win: the checks
                         // run in order and stop at the first failure.
                         s.ohmParameters.conductivity.setValueSI(0);
                         s.ohmParameters.stackThickness.setValueSI(0);
                     },
                     std::string("stack conductivity (conductivity)") + nonPositive},
        CouplingCase{"ohm_thickness", Law::Ohm, [](auto& s) { s.ohmParameters.stackThickness.setValueSI(0); },
                     std::string("stack thickness (length)") + nonPositive},
        CouplingCase{"mott_valid", Law::MottGurney, setMott, ""},
        CouplingCase{"mott_permittivity", Law::MottGurney,
                     [](auto& s) {
                         // The helper fills mobility and thickness first, so the permittivity is
                         // the one bad value left.
                         setMott(s);
                         s.mottGurneyParameters.relativePermittivity = 0;
                     },
                     "relative permittivity must be > 0 (is 0)"},
        CouplingCase{"mott_mobility", Law::MottGurney,
                     [](auto& s) { s.mottGurneyParameters.stackThickness.setValue(1, "um"); },
                     std::string("stack mobility (mobility)") + nonPositive},
        CouplingCase{"mott_thickness", Law::MottGurney,
                     [](auto& s) {
                         setMott(s);
                         s.mottGurneyParameters.stackThickness.setValueSI(0);
                     },
                     std::string("stack thickness (length)") + nonPositive},
        CouplingCase{"diode_valid_with_zero_currents", Law::DiodeModel, setDiode, ""},
        CouplingCase{"diode_ideality", Law::DiodeModel,
                     [](auto& s) {
                         setDiode(s);
                         // A negative value other than 0 shows that the message prints the number
                         // it was given.
                         s.diodeModelParameters.idealityFactor = -1.5;
                     },
                     "idealityFactor must be > 0 (is -1.5)"},
        CouplingCase{"diode_parallel", Law::DiodeModel,
                     [](auto& s) { s.diodeModelParameters.temperature.setValue(300, "K"); },
                     std::string("parallel conductivity (conductivity per meter)") + nonPositive},
        CouplingCase{"diode_temperature", Law::DiodeModel,
                     [](auto& s) {
                         setDiode(s);
                         s.diodeModelParameters.temperature.setValueSI(0);
                     },
                     std::string("temperature (temperature)") + nonPositive},
        CouplingCase{"jv_valid", Law::LocalJvFile, setJV, ""},
        CouplingCase{"jv_file", Law::LocalJvFile,
                     [](auto& s) {
                         setJV(s);
                         s.localJVFileParameters.localJVFile.clear();
                     },
                     "Missing local jV file name"},
        CouplingCase{"jv_current_unit", Law::LocalJvFile,
                     [](auto& s) {
                         setJV(s);
                         s.localJVFileParameters.jUnit.clear();
                         // The unknown unit x must not be reported while jUnit is missing.
                         s.localJVFileParameters.vUnit = "x";
                     },
                     "Missing unit for current in local jV file"},
        CouplingCase{"jv_voltage_unit", Law::LocalJvFile,
                     [](auto& s) {
                         setJV(s);
                         s.localJVFileParameters.vUnit.clear();
                     },
                     "Missing voltage unit in local jV file"},
        CouplingCase{"jv_voltage_unit_unknown", Law::LocalJvFile,
                     [](auto& s) {
                         setJV(s);
                         // Non-empty, so it passes the presence check and fails in the unit
                         // lookup.
                         s.localJVFileParameters.vUnit = "kV";
                     },
                     "Unit for voltage in local jV file unknown/unsupported"},
        CouplingCase{"jvt_valid", Law::LocalTempJvFile, setJVT, ""},
        CouplingCase{"jvt_file", Law::LocalTempJvFile,
                     [](auto& s) {
                         setJVT(s);
                         s.localTempJVFileParameters.localTempJVFileName.clear();
                     },
                     "Missing local jVT file name"},
        CouplingCase{"jvt_current_unit", Law::LocalTempJvFile,
                     [](auto& s) {
                         setJVT(s);
                         s.localTempJVFileParameters.jUnit.clear();
                     },
                     "Missing unit for current in local jVT file"},
        CouplingCase{"jvt_voltage_unit", Law::LocalTempJvFile,
                     [](auto& s) {
                         setJVT(s);
                         s.localTempJVFileParameters.vUnit.clear();
                     },
                     "Missing voltage unit in local jVT file"},
        // presence of all four texts is checked before any unit is looked up
        CouplingCase{"jvt_temperature_unit", Law::LocalTempJvFile,
                     [](auto& s) {
                         setJVT(s);
                         s.localTempJVFileParameters.vUnit = "x";
                         s.localTempJVFileParameters.tempUnit.clear();
                     },
                     "Missing temperature unit in local jVT file"},
        CouplingCase{"jvt_voltage_unit_unknown", Law::LocalTempJvFile,
                     [](auto& s) {
                         setJVT(s);
                         s.localTempJVFileParameters.vUnit = "x";
                         // Both units are unknown here, and the voltage message must win: voltage
                         // is looked up before temperature.
                         s.localTempJVFileParameters.tempUnit = "C";
                     },
                     "Unit for voltage in local jVT file unknown/unsupported"},
        CouplingCase{"jvt_temperature_unit_unknown", Law::LocalTempJvFile,
                     [](auto& s) {
                         setJVT(s);
                         // With the voltage unit still valid, the check reaches the temperature
                         // unit, where C is not accepted.
                         s.localTempJVFileParameters.tempUnit = "C";
                     },
                     "Unit for temperature in local jVT file unknown/unsupported"},
        CouplingCase{"expression_valid", Law::MathExpression, setExpression, ""},
        CouplingCase{"expression_missing", Law::MathExpression,
                     [](auto& s) {
                         setExpression(s);
                         s.mathExprParameters.mathExpression.clear();
                     },
                     "Missing math expression"},
        CouplingCase{"expression_potential_name", Law::MathExpression,
                     [](auto& s) {
                         setExpression(s);
                         // The expression still contains V, but the name has to be given
                         // separately and is not taken from the text.
                         s.mathExprParameters.potentialParamName.clear();
                     },
                     "Missing potential parameter name"},
        // keywords of laws the kernel does not build: every run would fail on them
        CouplingCase{"lanz_not_built", Law::LanzSipv, [](auto& s) { s.ohmParameters.conductivity.setValueSI(0); },
                     "Electric source term not supported - 'electricCouplingLaw' 'lanz-sipv' of subdomain 'cell' is not "
                     "in this kernel (supported: diode-model, local-jv-file, local-temp-jv-file, math-expression, "
                     "mott-gurney, none, ohm)"},
        CouplingCase{"arrhenius_not_built", Law::MottGurneyArrhenius, [](auto&) {},
                     "Electric source term not supported - 'electricCouplingLaw' 'mott-gurney-arrhenius' of subdomain "
                     "'cell' is not in this kernel (supported: diode-model, local-jv-file, local-temp-jv-file, "
                     "math-expression, mott-gurney, none, ohm)"},
        CouplingCase{"altazin_not_built", Law::AltazinOpv, [](auto&) {},
                     "Electric source term not supported - 'electricCouplingLaw' 'altazin-opv' of subdomain 'cell' is "
                     "not in this kernel (supported: diode-model, local-jv-file, local-temp-jv-file, math-expression, "
                     "mott-gurney, none, ohm)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CouplingParameters, MethodNoneExaminesOnlyWhetherTheLawsAreBuilt)
{
    input::CouplingParameters coupling;
    Subdomain s = ohmSubdomain();
    // Name and conductivity are both invalid, yet the first validate call passes because the
    // method is left at its default.
    s.subdomainName.clear();
    s.ohmParameters.conductivity.setValueSI(0);
    coupling.subdomainCouplingParameters.push_back(s);
    EXPECT_NO_THROW(coupling.validate());
    // but a law the kernel does not build fails whatever the method
    coupling.subdomainCouplingParameters[0].electricCouplingLaw = Law::AltazinOled;
    EXPECT_EQ(inputtest::invalidArgumentOf([&] { coupling.validate(); }).rfind("Electric source term not supported", 0),
              0u);
    coupling.subdomainCouplingParameters[0].electricCouplingLaw = Law::Ohm;
    // Once a method is set, the two defects from above count again, and the missing name is
    // reported before the conductivity.
    coupling.method = input::CouplingMethod::FullNewtonThermalL;
    EXPECT_EQ(inputtest::invalidArgumentOf([&] { coupling.validate(); }), "Missing subdomain/material name");
}

} // namespace
