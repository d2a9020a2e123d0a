/*
 * Checks the unit classes against a table of expected names, SI symbols and conversion factors,
 * then the behaviour they share through their base class and the free-text conversion of
 * UnitHelper. The table-driven tests build a new object from each row, so no value carries over
 * from one check to the next. An object holds its value in SI together with the symbol of entry,
 * and the tests look at both sides of that pair. Where the result is one product or a stored
 * number the comparison is mostly exact; where a value is divided back it allows for rounding.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "../support/MessageOf.h"
#include "units/Units.h"

namespace {

// One row of expectations for a unit class. A factor is the SI value of one unit of the symbol: 1
// mA/cm^2 is 1e-3 A on 1e-4 m^2, hence 10 A/m^2.
struct UnitCase {
    std::function<std::unique_ptr<units::BaseUnit>()> make;
    // Used to label failures; the quantity would not do, as LinCurrentDensityUnit and
    // CurrentDensityUnit both say "current density".
    const char* className;
    const char* quantity;
    const char* siUnit;
    // The map sorts symbols by character code, capitals before small letters, and the expected
    // error texts rely on that order.
    std::map<std::string, double> factors;
};

// The unit tables, in registration order.
const std::vector<UnitCase>& unitCases()
{
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    static const std::vector<UnitCase> cases{
        {[] { return std::make_unique<units::LengthUnit>(); },
         "LengthUnit",
         "length",
         "m",
         {{"cm", 0.01}, {"m", 1.0}, {"mm", 0.001}, {"nm", 1e-9}, {"um", 1e-6}}},
        {[] { return std::make_unique<units::ConductanceUnit>(); },
         "ConductanceUnit",
         "conductance",
         "S",
         {{"S", 1.0}}},
        {[] { return std::make_unique<units::ConductivityUnit>(); },
         "ConductivityUnit",
         "conductivity",
         "S/m",
         {{"S/m", 1.0}}},
        {[] { return std::make_unique<units::ConductivityPerMeterUnit>(); },
         "ConductivityPerMeterUnit",
         "conductivity per meter",
         "S/m^2",
         {{"S/m^2", 1.0}}},
        {[] { return std::make_unique<units::MobilityUnit>(); },
         "MobilityUnit",
         "mobility",
         "m^2/Vs",
         {{"cm^2/Vs", 1e-4}, {"m^2/Vs", 1.0}}},
        {[] { return std::make_unique<units::VoltageUnit>(); },
         "VoltageUnit",
         "voltage",
         "V",
         {{"V", 1.0}, {"mV", 0.001}}},
        {[] { return std::make_unique<units::CurrentUnit>(); },
         "CurrentUnit",
         "current",
         "A",
         {{"A", 1.0}, {"mA", 0.001}}},
        {[] { return std::make_unique<units::LinCurrentDensityUnit>(); },
         "LinCurrentDensityUnit",
         "current density",
         "A/m",
         {{"A/m", 1.0}, {"mA/cm", 0.1}}},
        {[] { return std::make_unique<units::CurrentDensityUnit>(); },
         "CurrentDensityUnit",
         "current density",
         "A/m^2",
         {{"A/m^2", 1.0}, {"mA/cm^2", 10.0}}},
        {[] { return std::make_unique<units::TemperatureUnit>(); },
         "TemperatureUnit",
         "temperature",
         "K",
         {{"K", 1.0}}},
        {[] { return std::make_unique<units::TimeUnit>(); },
         "TimeUnit",
         "time",
         "s",
         {{"ms", 0.001}, {"ns", 1e-9}, {"s", 1.0}, {"us", 1e-6}}},
        {[] { return std::make_unique<units::PowerUnit>(); },
         "PowerUnit",
         "power",
         "W",
         {{"W", 1.0}, {"mW", 0.001}, {"nW", 1e-9}, {"uW", 1e-6}}},
        {[] { return std::make_unique<units::PowerPerLengthUnit>(); },
         "PowerPerLengthUnit",
         "power per length",
         "W/m",
         {{"W/m", 1.0}, {"mW/m", 0.001}, {"nW/m", 1e-9}, {"uW/m", 1e-6}}},
        {[] { return std::make_unique<units::PowerPerAreaUnit>(); },
         "PowerPerAreaUnit",
         "power per area",
         "W/m^2",
         {{"W/m^2", 1.0}, {"mW/cm^2", 10.0}, {"mW/m^2", 0.001}, {"nW/m^2", 1e-9}, {"uW/m^2", 1e-6}}},
        {[] { return std::make_unique<units::AreaUnit>(); },
         "AreaUnit",
         "area",
         "m^2",
         {{"cm^2", 1e-4}, {"m^2", 1.0}, {"mm^2", 1e-6}, {"nm^2", 1e-18}, {"um^2", 1e-12}}},
        {[] { return std::make_unique<units::ElectricalResistanceUnit>(); },
         "ElectricalResistanceUnit",
         "electrical resistance",
         "ohm",
         {{"Kohm", 1e3}, {"Mohm", 1e6}, {"mohm", 0.001}, {"nohm", 1e-9}, {"ohm", 1.0}, {"uohm", 1e-6}}},
        {[] { return std::make_unique<units::ThermalConductanceUnit>(); },
         "ThermalConductanceUnit",
         "thermal conductance",
         "W/K",
         {{"W/K", 1.0}}},
        {[] { return std::make_unique<units::ThermalConductivityUnit>(); },
         "ThermalConductivityUnit",
         "thermal conductivity",
         "W/(m*K)",
         {{"W/(m*K)", 1.0}}},
        {[] { return std::make_unique<units::ThermalSheetResistanceUnit>(); },
         "ThermalSheetResistanceUnit",
         "thermal sheet resistance",
         "K/(W*sq)",
         {{"K/(W*sq)", 1.0}}},
        {[] { return std::make_unique<units::EnergyUnit>(); },
         "EnergyUnit",
         "energy",
         "J",
         {{"J", 1.0}, {"KJ", 1e3}, {"MJ", 1e6}, {"eV", 1.6021766208e-19}, {"mJ", 0.001}, {"nJ", 1e-9}, {"uJ", 1e-6}}},
        {[] { return std::make_unique<units::HeatTransferCoefficientUnit>(); },
         "HeatTransferCoefficientUnit",
         "heat transfer coefficient",
         "W/(m^2*K)",
         {{"W/(m^2*K)", 1.0}}},
        {[] { return std::make_unique<units::LuminanceUnit>(); },
         "LuminanceUnit",
         "luminance",
         "cd/m^2",
         {{"cd/cm^2", 1e4}, {"cd/m^2", 1.0}}},
        {[] { return std::make_unique<units::LuminousIntensityUnit>(); },
         "LuminousIntensityUnit",
         "luminous intensity",
         "cd",
         {{"cd", 1.0}}},
        {[] { return std::make_unique<units::LuminanceCurrentEfficiencyUnit>(); },
         "LuminanceCurrentEfficiencyUnit",
         "luminance current efficiency",
         "cd/A",
         {{"cd/A", 1.0}}},
    };
    return cases;
}

} // namespace

TEST(UnitClasses, TablesNamesAndFreshState)
{
    // Adding or dropping a row means changing this count as well.
    ASSERT_EQ(unitCases().size(), 24u);
    for (const UnitCase& c : unitCases()) {
        SCOPED_TRACE(c.className);
        const auto unit = c.make();
        EXPECT_EQ(unit->getQuantityName(), c.quantity);
        EXPECT_EQ(unit->getSIUnit(), c.siUnit);
        EXPECT_EQ(unit->getUnit(), c.siUnit);
        EXPECT_EQ(unit->getValueSI(), 0.0);
        EXPECT_EQ(unit->getValueInUnit(), 0.0);
        EXPECT_EQ(unit->getUnitFactors(), c.factors); // exact doubles, exact symbols
        // The SI symbol must be in its own table with factor 1, since a fresh object and one set
        // by setValueSI both carry that symbol.
        EXPECT_EQ(c.factors.at(c.siUnit), 1.0);
    }
}

TEST(UnitClasses, EverySymbolConvertsByItsFactorAndBack)
{
    for (const UnitCase& c : unitCases()) {
        for (const auto& [symbol, factor] : c.factors) {
            SCOPED_TRACE(std::string(c.className) + " " + symbol);
            auto unit = c.make();
            unit->setValue(3.0, symbol);
            // Exact, because the same two doubles are multiplied on both sides; the way back
            // divides and may be off in the last digit, hence EXPECT_DOUBLE_EQ below.
            EXPECT_EQ(unit->getValueSI(), 3.0 * factor);
            EXPECT_EQ(unit->getUnit(), symbol);
            EXPECT_DOUBLE_EQ(unit->getValueInUnit(), 3.0);
        }
    }
}

TEST(UnitClasses, UnknownSymbolListsTheClassSymbolsInKeyOrder)
{
    for (const UnitCase& c : unitCases()) {
        // Each symbol is followed by a blank, so a class with the single symbol S gives "{ S }".
        std::string expected = "invalid unit, can use: { ";
        for (const auto& entry : c.factors)
            expected += entry.first + " ";
        expected += "}";
        auto unit = c.make();
        // The refusal must read the same whether it comes from setValue or straight from the
        // converter.
        EXPECT_EQ(messageOf<std::invalid_argument>([&] { unit->setValue(1.0, "furlong"); }), expected) << c.className;
        EXPECT_EQ(messageOf<std::invalid_argument>([&] { unit->getConverter().fromSI(1.0, ""); }), expected)
            << c.className;
    }
    // Two lists spelled out in full, independent of the loop that builds the expected text: Kohm
    // and Mohm come before mohm.
    units::ElectricalResistanceUnit resistance;
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { resistance.setValue(1.0, "kohm"); }),
              "invalid unit, can use: { Kohm Mohm mohm nohm ohm uohm }");
    units::TimeUnit time;
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { time.setValue(1.0, "h"); }),
              "invalid unit, can use: { ms ns s us }");
}

TEST(BaseUnit, SymbolsAreExactAndCaseSensitive)
{
    units::ElectricalResistanceUnit r;
    // One letter's case separates the two symbols by nine powers of ten: 2 mohm is 0.002 ohm, 2
    // Mohm is 2e6 ohm.
    r.setValue(2.0, "mohm");
    EXPECT_DOUBLE_EQ(r.getValueSI(), 0.002);
    r.setValue(2.0, "Mohm");
    EXPECT_DOUBLE_EQ(r.getValueSI(), 2e6);
    // Neither case nor surrounding blanks are forgiven: "kohm" is refused although "Kohm" is a
    // symbol.
    for (const char* text : {"MOHM", "", " ohm", "ohm ", "kohm"}) {
        units::ElectricalResistanceUnit fresh;
        fresh.setValue(5.0, "ohm");
        EXPECT_THROW(fresh.setValue(1.0, text), std::invalid_argument) << "'" << text << "'";
        // a refused symbol leaves the object as it was
        EXPECT_EQ(fresh.getUnit(), "ohm");
        EXPECT_EQ(fresh.getValueSI(), 5.0);
    }
}

TEST(BaseUnit, SetValueThenSetValueSI)
{
    units::LengthUnit length;
    length.setValue(1.5, "cm");
    EXPECT_DOUBLE_EQ(length.getValueSI(), 0.015);
    EXPECT_EQ(length.getUnit(), "cm");
    EXPECT_DOUBLE_EQ(length.getValueInUnit(), 1.5);
    // Setting an SI value also replaces the symbol, so the earlier "cm" is gone and the value in
    // unit equals the SI value.
    length.setValueSI(2.0);
    EXPECT_EQ(length.getUnit(), "m");
    EXPECT_EQ(length.getValueInUnit(), 2.0);
}

TEST(BaseUnit, CopyAndAssignmentCarryValueTextAndTable)
{
    units::CurrentDensityUnit source;
    source.setValue(2.0, "mA/cm^2");
    units::CurrentDensityUnit copy(source);
    units::CurrentDensityUnit assigned;
    assigned = source;
    // Changed only after both copies were made: state shared with the source would make them show
    // 1 A/m^2 instead of 2 mA/cm^2, which is 20 A/m^2.
    source.setValue(1.0, "A/m^2");
    // The casts give both pointers one type, which the braced list needs, and the reads go through
    // the base class.
    for (const units::BaseUnit* u : {static_cast<units::BaseUnit*>(&copy), static_cast<units::BaseUnit*>(&assigned)}) {
        EXPECT_DOUBLE_EQ(u->getValueSI(), 20.0);
        EXPECT_EQ(u->getUnit(), "mA/cm^2");
        EXPECT_DOUBLE_EQ(u->getValueInUnit(), 2.0);
        EXPECT_EQ(u->getQuantityName(), "current density");
    }
}

TEST(BaseUnit, CheckPositiveRefusesZeroNegativeAndNonFiniteValues)
{
    struct Case {
        double value;
        const char* shown;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // NaN compares false with everything, so a plain "value <= 0" check would let it pass, and
    // +inf is greater than zero; both need a check of their own. The shown text is a stream's
    // default format, where -1e-7 reads "-1e-07".
    const Case refused[] = {
        {0.0, "0"}, {-1e-7, "-1e-07"}, {-2.5, "-2.5"}, {std::nan(""), "nan"}, {inf, "inf"}, {-inf, "-inf"},
    };
    for (const Case& c : refused) {
        units::LengthUnit length;
        length.setValueSI(c.value);
        EXPECT_EQ(messageOf<std::invalid_argument>([&] { length.checkPositive("thickness"); }),
                  std::string("thickness (length) must be a positive value (is ") + c.shown + ").");
    }
    // the SI value is shown, not the value in the unit of entry
    units::LinCurrentDensityUnit linear;
    // -2 mA/cm times 0.1 is -0.2 A/m, the number in the message.
    linear.setValue(-2.0, "mA/cm");
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { linear.checkPositive("jsc"); }),
              "jsc (current density) must be a positive value (is -0.2).");
    units::LengthUnit tiny;
    // 1e-300 nm is 1e-309 m, below the smallest normal double but still above zero, so there is no
    // lower threshold.
    tiny.setValue(1e-300, "nm");
    EXPECT_NO_THROW(tiny.checkPositive("x"));
}

// The function gets only the text, not a class. This works because no symbol occurs in two of the
// tables above.
TEST(UnitHelper, ConvertsByTheOneClassThatAcceptsTheText)
{
    struct Case {
        double value;
        const char* unit;
        double expected;
    };
    // Expected values with rounding are written as products because the comparison is exact: 3.0 *
    // 0.1 is not the same double as 0.3.
    const Case cases[] = {
        {5.0, "mm", 5.0 * 0.001}, {2.0, "mA/cm^2", 20.0}, {3.0, "mA/cm", 3.0 * 0.1}, {1.0, "eV", 1.6021766208e-19},
        {7.0, "K/(W*sq)", 7.0},   {1.0, "cd/cm^2", 1e4},  {1.0, "cm^2/Vs", 1e-4},    {4.0, "Kohm", 4e3},
        {1.0, "mW/cm^2", 10.0},   {2.0, "cd/A", 2.0},     {1.0, "uJ", 1e-6},         {-3.0, "ms", -3.0 * 0.001},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UnitHelper::convertToSI(c.value, c.unit), c.expected) << c.unit;

    EXPECT_EQ(UnitHelper::convertToSI(-4.0, ""), -4.0);
    // NaN is not equal to itself, so EXPECT_EQ could not check this.
    EXPECT_TRUE(std::isnan(UnitHelper::convertToSI(std::nan(""), "")));
}

TEST(UnitHelper, UnknownTextIsARuntimeErrorNamingIt)
{
    // Three of these are near misses of the real symbols mm, m and KJ.
    for (const char* text : {"none", "MM", " m", "kJ"}) {
        try {
            UnitHelper::convertToSI(1.0, text);
            // Reached only if nothing was thrown; without it the test would pass in silence.
            ADD_FAILURE() << text;
        } catch (const std::runtime_error& e) {
            // The type differs from setValue's: std::invalid_argument is a logic_error, which this
            // handler does not catch, so callers of both need to handle two kinds. The blank at
            // the start belongs to the message.
            EXPECT_EQ(std::string(e.what()), std::string(" UnitHelper::convertToSI: Unit not found: ") + text);
        }
    }
}
