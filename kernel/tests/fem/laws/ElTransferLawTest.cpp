/*
 * Pins down the electrical transfer laws between two sheets: current density, slope, capacitive
 * term, luminance, dark copies and the refusal of bad input. Most tests alter a record, build a
 * law from it and compare with values worked out by hand. getCurrentDensity takes the voltage, its
 * change over the time step and the sheet, 1 being the top one. A tabulated law also counts
 * look-ups beyond its table and keeps the counts until takeOutOfTableLookUps removes them, which
 * handOver does for a SimulationInfo. The parallel tests share one law between threads and expect
 * complete counts and serial results.
 */
#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/PhysicalConstants.h"
#include "fem/physics/laws/ElTransferLawDiodeModel.h"
#include "fem/physics/laws/ElTransferLawLocalJV.h"
#include "fem/physics/laws/ElTransferLawMathExpr.h"
#include "fem/physics/laws/ElTransferLawMottGurney.h"
#include "fem/physics/laws/ElTransferLawNone.h"
#include "fem/physics/laws/ElTransferLawOhm.h"
#include "fem/physics/laws/TransferLawMap.h"
#include "info/SimulationInfo.h"

#include "LawRecords.h"

using namespace lawtest;

namespace {

// Goes through the factory, so the choice of the law from the record is tested too. The default
// mode, Direct, leaves the capacitive term out.
std::unique_ptr<fem::ElTransferLaw> make(const Sub& s,
                                         input::TimeIntegrationMode mode = input::TimeIntegrationMode::Direct)
{
    return fem::createElTransferLaw(s, timeIntegration(mode));
}

// What the law counted, handed into a run record as the task does.
void handOver(const fem::ElTransferLaw& law, SimulationInfo& info)
{
    // Taking the counts empties them in the law, although it is passed as const, so each look-up
    // reaches a run record once.
    std::vector<fem::OutOfTableLookUps> counted;
    law.takeOutOfTableLookUps(counted);
    for (const auto& c : counted)
        info.addImportedJVCurveOOBs(c.material, c.first, c.lowest, c.highest, c.count);
}

// Gives back the text of the exception. The fallback text contains none of the expected parts, so
// a law that fails to throw shows up as a readable mismatch. Exceptions not derived from
// std::exception pass through.
template <class F>
std::string messageOf(F&& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no exception)";
}

} // namespace

// The voltage change is zero throughout, so Direct and Transient must agree. Sheet 2 must see
// exactly the negated current but the same slope, hence the comparisons without tolerance.
TEST(ElTransferLaw, ValuesAtFixedVoltageSeenFromBothSheets)
{
    const double eps0 = constants::vacuumPermittivity;
    // k is the factor of V |V| in the Mott-Gurney law: -2 V gives -4k and, with the slope 2k |V|,
    // a derivative of 4k. The a below is the diode's q/(n*kB*T), which multiplies the voltage in
    // the exponent.
    const double k = 3.5 * 9.0 * eps0 * 1e-8 / (8.0 * std::pow(200e-9, 3));
    const double a = constants::elementaryCharge / (300.0 * constants::boltzmann * 1.8);
    struct Case {
        Law law;
        double V;
        double j;  // seen from the top sheet
        double dj; // unsigned
    } cases[] = {
        {Law::None, 0.7, 0.0, 0.0},
        {Law::LocalTempJvFile, 0.7, 0.0, 0.0},
        {Law::Ohm, 0.5, 1.0, 2.0}, // sigma*V, not sigma*V/d
        {Law::MottGurney, -2.0, -k * 4.0, 2.0 * k * 2.0},
        {Law::MottGurney, 0.0, 0.0, 0.0},
        {Law::DiodeModel, 0.6, 1e-6 * (std::exp(a * 0.6) - 1.0) - 100.0 + 0.5 * 0.6,
         a * 1e-6 * std::exp(a * 0.6) + 0.5},
        {Law::LocalJvFile, 0.3, 1.6, 2.0},
        {Law::LocalJvFile, 5.0, 11.0, 2.0}, // continued straight beyond the table
        {Law::MathExpression, 0.5, 1.25, 4.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.law));
        for (auto mode : {input::TimeIntegrationMode::Direct, input::TimeIntegrationMode::Transient}) {
            auto law = make(record(c.law), mode);
            // The tolerance is relative above 1 and absolute below, so that expected zeros can be
            // compared as well as the diode's current of about -99.
            EXPECT_NEAR(law->getCurrentDensity(c.V, 0.0, 1), c.j, 1e-12 * std::max(1.0, std::fabs(c.j)));
            EXPECT_EQ(law->getCurrentDensity(c.V, 0.0, 2), -law->getCurrentDensity(c.V, 0.0, 1));
            EXPECT_NEAR(law->getCurrentDensityDerivative(c.V, 1), c.dj, 1e-12 * std::max(1.0, std::fabs(c.dj)));
            EXPECT_EQ(law->getCurrentDensityDerivative(c.V, 2), law->getCurrentDensityDerivative(c.V, 1));
        }
    }
    // Without short-circuit current and shunt the diode passes nothing at 0 V.
    Sub diode = record(Law::DiodeModel);
    // What remains is J0 (exp(a V) - 1), which is exactly zero at 0 V, so no tolerance is needed.
    diode.diodeModelParameters.shortCircuitCurrent.setValueSI(0.0);
    diode.diodeModelParameters.parallelConductivity.setValueSI(0.0);
    EXPECT_EQ(make(diode)->getCurrentDensity(0.0, 0.0, 1), 0.0);
}

// The capacitive current is the capacitance per area times the voltage change, divided by the time
// step of 1e-3 s. Transient and SteadyState include it, Direct ignores the voltage change.
TEST(ElTransferLaw, CapacitiveTermUsesCapacitancePerArea)
{
    const double eps0 = constants::vacuumPermittivity;
    const auto ohm = fem::ElTransferLawOhm(record(Law::Ohm), timeIntegration(input::TimeIntegrationMode::Transient));
    EXPECT_NEAR(ohm.capacitance, 2.6562563451e-4, 1e-14); // 3*eps0 / 100 nm
    // Only the resistive part changes sign with the sheet.
    const double c = 0.1 * ohm.capacitance / 1e-3;
    // A change of 0.1 V adds 0.1 * 2.656e-4 / 1e-3, about 0.0266 A/m^2, to the 1 A/m^2 that is
    // conducted at 0.5 V.
    EXPECT_DOUBLE_EQ(ohm.getCurrentDensity(0.5, 0.1, 1), 1.0 + c);
    EXPECT_DOUBLE_EQ(ohm.getCurrentDensity(0.5, 0.1, 2), -1.0 + c);

    const auto mg =
        fem::ElTransferLawMottGurney(record(Law::MottGurney), timeIntegration(input::TimeIntegrationMode::SteadyState));
    EXPECT_DOUBLE_EQ(mg.capacitance, 3.5 * eps0 / 200e-9);
    // At 1 V the conducted part is the factor itself. For sheet 2 this law negates the whole sum,
    // capacitive part included, whereas the Ohm law above keeps the sign of that part.
    EXPECT_DOUBLE_EQ(mg.getCurrentDensity(1.0, 0.1, 2), -(mg.mottGurneyFactor + 0.1 * mg.capacitance / 1e-3));

    for (Law law : {Law::DiodeModel, Law::LocalJvFile}) {
        auto transient = make(record(law), input::TimeIntegrationMode::Transient);
        auto direct = make(record(law), input::TimeIntegrationMode::Direct);
        // The difference between the modes cancels the static current and leaves the capacitive
        // term alone, so one expected value serves both laws.
        EXPECT_NEAR(transient->getCurrentDensity(0.5, 0.1, 1) - direct->getCurrentDensity(0.5, 0.1, 1),
                    0.1 * 2.6562563451e-4 / 1e-3, 1e-12);
        EXPECT_EQ(direct->getCurrentDensity(0.5, 0.1, 1), direct->getCurrentDensity(0.5, 0.0, 1));
    }
    // The expression law has no capacitive term.
    auto expr = make(record(Law::MathExpression), input::TimeIntegrationMode::Transient);
    EXPECT_EQ(expr->getCurrentDensity(0.5, 0.1, 1), expr->getCurrentDensity(0.5, 0.0, 1));
}

TEST(ElTransferLaw, LuminanceFromEfficiencyOrFromTheTable)
{
    Sub ohm = record(Law::Ohm);
    EXPECT_EQ(make(ohm)->getLuminance(0.5), 0.0); // no efficiency: no light, whatever the current
    ohm.currentEfficiency.setValueSI(4.0);
    // The conducted current is -1 A/m^2 here; the efficiency of 4 applies to its magnitude, so
    // reverse current gives positive light.
    EXPECT_DOUBLE_EQ(make(ohm)->getLuminance(-0.5), 4.0);

    Sub table = record(Law::LocalJvFile);
    table.currentEfficiency.setValueSI(4.0);
    table.localJVFileParameters.lUnit = "cd/cm^2";
    table.localJVFileParameters.luminanceValues = {0.0, 2.0, 3.0, 4.0, 6.0}; // 2 V + 2 cd/cm^2
    auto lit = make(table);
    // The column gives 2 * 1.5 + 2 = 5 cd/cm^2, which is 5e4 cd/m^2 in SI units.
    EXPECT_NEAR(lit->getLuminance(1.5), 5.0e4, 1e-8);
    // The straight continuation would give 2 * (-3) + 2 = -4, which is cut off at zero.
    EXPECT_EQ(lit->getLuminance(-3.0), 0.0); // never negative

    // A luminance column of the wrong length leaves the efficiency rule.
    table.localJVFileParameters.luminanceValues = {1.0, 2.0};
    // Two luminances do not fit five voltages, yet the law is still built. The light is then the
    // efficiency 4 times the current 2 * 1.5 + 1 = 4.
    EXPECT_DOUBLE_EQ(make(table)->getLuminance(1.5), 4.0 * 4.0);
}

TEST(ElTransferLaw, TableLookupsOutsideTheTableAreReported)
{
    SimulationInfo info;
    auto law = make(record(Law::LocalJvFile, Thermal::None, "cathode"));
    law->getCurrentDensity(0.5, 0.0, 1);
    law->getCurrentDensity(2.0, 0.0, 1); // on the last point: inside
    handOver(*law, info);
    EXPECT_TRUE(info.importedJVCurveOOBs.empty());
    // The table runs from -1 V to 2 V, so all three of these lie outside. Current, slope and a
    // look-up from sheet 2 count alike, one each.
    law->getCurrentDensity(-3.0, 0.0, 1);
    law->getCurrentDensityDerivative(4.0, 1);
    law->getCurrentDensity(-1.5, 0.0, 2);
    handOver(*law, info);
    ASSERT_EQ(info.importedJVCurveOOBs.size(), 1u);
    // Later hand-overs for the same material add to this entry, so the reference shows the new
    // totals. It holds only as long as the vector does not reallocate.
    const auto& oob = info.importedJVCurveOOBs.front();
    EXPECT_EQ(oob.materialName, "cathode");
    EXPECT_EQ(oob.oobCount, 3);
    EXPECT_EQ(oob.firstOOBValue, -3.0);
    EXPECT_EQ(oob.lowestOOBValue, -3.0);
    EXPECT_EQ(oob.highestOOBValue, 4.0);
    // Value and slope from one look-up count as the two evaluations they are.
    double j = 0.0, dj = 0.0;
    // One call adds 2 to the count, from 3 to 5, and raises the highest value from 4 to 5 V.
    law->evaluate(5.0, 0.0, 1, j, dj);
    handOver(*law, info);
    EXPECT_EQ(oob.oobCount, 5);
    EXPECT_EQ(oob.highestOOBValue, 5.0);
    // The value is extrapolated whether anyone takes the counts or not.
    EXPECT_DOUBLE_EQ(make(record(Law::LocalJvFile))->getCurrentDensity(-3.0, 0.0, 1), -5.0);
}

TEST(ElTransferLaw, LookupsOutsideTheTableInsideAParallelRegionAreAllCounted)
{
    SimulationInfo info;
    auto law = make(record(Law::LocalJvFile, Thermal::None, "cathode"));
    const int n = 4000;
#pragma omp parallel for num_threads(4) schedule(static, 7)
    // The voltages run from 3.0 to 6.999 V, all beyond the table's end at 2 V, and each evaluate
    // counts twice, which makes 8000. The small chunks spread neighbouring voltages over the
    // threads.
    for (int i = 0; i < n; ++i) {
        double j = 0.0, dj = 0.0;
        law->evaluate(3.0 + 0.001 * i, 0.0, 1, j, dj);
        law->getCurrentDensity(0.5, 0.0, 1); // inside: not counted
    }
    handOver(*law, info);
    ASSERT_EQ(info.importedJVCurveOOBs.size(), 1u);
    const auto& oob = info.importedJVCurveOOBs.front();
    EXPECT_EQ(oob.oobCount, 2 * n);
    EXPECT_EQ(oob.lowestOOBValue, 3.0);
    EXPECT_EQ(oob.highestOOBValue, 3.0 + 0.001 * (n - 1));
    // Which thread's look-up ranks as the first depends on the scheduling, so it is only bounded
    // by the range of the loop.
    EXPECT_GE(oob.firstOOBValue, 3.0);
    EXPECT_LE(oob.firstOOBValue, oob.highestOOBValue);
    // A serial look-up counts after what the region counted.
    law->getCurrentDensity(-3.0, 0.0, 1);
    handOver(*law, info);
    EXPECT_EQ(oob.oobCount, 2 * n + 1);
    EXPECT_EQ(oob.lowestOOBValue, -3.0);
    // Nothing left over: a second hand-over adds nothing.
    handOver(*law, info);
    EXPECT_EQ(oob.oobCount, 2 * n + 1);
}

// The law hands over what a team counted as one entry, serial look-ups before and after it in
// their order, and forgets it.
TEST(ElTransferLaw, LookupsCountedInAParallelRegionAreHandedOverInOrder)
{
    auto law = make(record(Law::LocalJvFile, Thermal::None, "anode"));
    // Lower than anything the team looks up, so the first entry can be recognised by this value
    // even if team values are joined to it.
    law->getCurrentDensity(-400.0, 0.0, 1);
#pragma omp parallel for num_threads(3)
    // These run from -2 to -301 V, all below the table. With the serial look-ups before and after,
    // the total is 1 + 300 + 1 = 302.
    for (int i = 0; i < 300; ++i)
        law->getCurrentDensityDerivative(-2.0 - i, 1);
    law->getCurrentDensity(7.0, 0.0, 1);
    std::vector<fem::OutOfTableLookUps> counted;
    law->takeOutOfTableLookUps(counted);
    // The serial value before the team first; the team's values (joined to it where a thread has
    // no slot of its own) and the serial one after them.
    ASSERT_FALSE(counted.empty());
    EXPECT_EQ(counted.front().first, -400.0);
    EXPECT_EQ(counted.front().material, "anode");
    long long total = 0;
    for (std::size_t i = 0; i < counted.size(); ++i) {
        total += counted[i].count;
        // The number of entries may vary with the threads, so the test fixes only the total and a
        // strictly rising sequence, which rules out entries that are out of order or share a
        // number.
        if (i > 0)
            EXPECT_LT(counted[i - 1].sequence, counted[i].sequence);
    }
    EXPECT_EQ(total, 302);
    EXPECT_EQ(counted.back().highest, 7.0);
    // Emptied first, so that anything found afterwards must have come from the second call.
    counted.clear();
    law->takeOutOfTableLookUps(counted);
    EXPECT_TRUE(counted.empty());
}

// A dark copy is the same law without its light-dependent part: the diode loses its short-circuit
// current, the Mott-Gurney law has nothing to lose, and the table gets a separate dark curve. The
// law it is copied from must stay as it was.
TEST(ElTransferLaw, DarkCopies)
{
    const auto ti = timeIntegration();
    const fem::ElTransferLawDiodeModel diode(record(Law::DiodeModel), ti);
    const auto darkDiode = diode.createDarkCopy();
    // c0 is the diode's constant term. In the dark only the -J0 from J0 (exp(a V) - 1) remains,
    // and the current rises by the 100 A/m^2 of the short-circuit current, while the slope does
    // not change.
    EXPECT_EQ(darkDiode->c0, -1e-6);
    EXPECT_NEAR(darkDiode->getCurrentDensity(0.4, 0.0, 1) - diode.getCurrentDensity(0.4, 0.0, 1), 100.0, 1e-9);
    EXPECT_EQ(darkDiode->getCurrentDensityDerivative(0.4, 1), diode.getCurrentDensityDerivative(0.4, 1));

    const fem::ElTransferLawMottGurney mg(record(Law::MottGurney), ti);
    EXPECT_EQ(mg.createDarkCopy()->getCurrentDensity(0.8, 0.0, 1), mg.getCurrentDensity(0.8, 0.0, 1));

    Sub s = record(Law::LocalJvFile);
    s.localJVFileParameters.luminanceValues = {0.0, 1.0, 2.0, 3.0, 4.0};
    const fem::ElTransferLawLocalJV table(s, ti);
    auto darkTable = table.createDarkCopy(s.thermalToElectricCouplingParameters.localJVFileParametersDark);
    // At 0.3 V the dark curve gives 2 * 0.3 - 0.5 = 0.1, while the illuminated table still gives 2
    // * 0.3 + 1 = 1.6. Luminance and subdomain name come from the original law, not from the dark
    // parameters.
    EXPECT_DOUBLE_EQ(darkTable->getCurrentDensity(0.3, 0.0, 1), 0.1); // 2 V - 0.5
    EXPECT_DOUBLE_EQ(table.getCurrentDensity(0.3, 0.0, 1), 1.6);
    EXPECT_DOUBLE_EQ(darkTable->getLuminance(0.5), table.getLuminance(0.5));
    EXPECT_EQ(darkTable->subdomainName, "absorber");

    auto badDark = s.thermalToElectricCouplingParameters.localJVFileParametersDark;
    // Both columns are shortened alike, so the lengths still agree and the table is refused for
    // having fewer than 3 rows.
    badDark.voltageValues.resize(2);
    badDark.currentDensityValues.resize(2);
    EXPECT_THROW(table.createDarkCopy(badDark), std::invalid_argument);
}

// Each case breaks one thing in a fresh record, and the law must refuse it when it is built, with
// a message that leads to the faulty input.
TEST(ElTransferLaw, BadRecordsAreRefusedAtConstruction)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::string what;
        // Selects the law as well as breaking its parameter, since the record passed in is the
        // default one.
        std::function<void(Sub&)> spoil;
        // Fragments that must all occur in the message, in whatever order; the wording between
        // them is free.
        std::vector<std::string> messageParts;
    } cases[] = {
        {"ohm conductivity",
         [&](Sub& s) {
             s.electricCouplingLaw = Law::Ohm;
             s.ohmParameters.conductivity.setValueSI(nan);
         },
         {"Ohm", "\"absorber\"", "conductivity"}},
        {"mott-gurney zero thickness",
         [](Sub& s) {
             s.electricCouplingLaw = Law::MottGurney;
             // The thickness is a divisor, so zero makes the derived factor non-finite. That is
             // why the message is expected to name the factor instead of the thickness.
             s.mottGurneyParameters.stackThickness.setValueSI(0.0);
         },
         {"Mott-Gurney", "\"absorber\"", "mottGurneyFactor"}},
        {"diode infinite J0",
         [&](Sub& s) {
             s.electricCouplingLaw = Law::DiodeModel;
             s.diodeModelParameters.darkSaturationCurrent.setValueSI(inf);
         },
         {"diode-model", "\"absorber\"", "darkSaturationCurrent"}},
        {"diode zero temperature",
         [](Sub& s) {
             s.electricCouplingLaw = Law::DiodeModel;
             // Again caught through a derived value: the temperature stands in the denominator of
             // the exponent's factor.
             s.diodeModelParameters.temperature.setValueSI(0.0);
         },
         {"diode-model", "q/(n*kB*T)"}},
        {"expression parameter",
         [&](Sub& s) {
             s.electricCouplingLaw = Law::MathExpression;
             s.mathExprParameters.parameters[0].value = nan;
         },
         {"math-expression", "\"absorber\"", "'a'"}},
        {"table of two rows",
         [](Sub& s) {
             s.electricCouplingLaw = Law::LocalJvFile;
             // The two rows are finite and rise, so the number of rows is the only reason to
             // refuse them.
             s.localJVFileParameters.voltageValues = {0.0, 1.0};
             s.localJVFileParameters.currentDensityValues = {0.0, 1.0};
         },
         {"\"absorber\"", "\"cell.jv\"", "at least 3 rows"}},
        {"table columns differ",
         [](Sub& s) {
             s.electricCouplingLaw = Law::LocalJvFile;
             s.localJVFileParameters.currentDensityValues.pop_back();
         },
         {"\"cell.jv\"", "5 voltages but 4 current densities"}},
        {"table voltages fall",
         [](Sub& s) {
             s.electricCouplingLaw = Law::LocalJvFile;
             // Swapping the second and third voltage leaves the lengths and values valid and
             // breaks only the order.
             std::swap(s.localJVFileParameters.voltageValues[1], s.localJVFileParameters.voltageValues[2]);
         },
         {"\"cell.jv\"", "rise strictly"}},
        {"table value not finite",
         [&](Sub& s) {
             s.electricCouplingLaw = Law::LocalJvFile;
             // Index 3 is reported as row 4, since the message counts rows from one.
             s.localJVFileParameters.currentDensityValues[3] = nan;
         },
         {"\"cell.jv\"", "current density value in row 4"}},
        {"table unit",
         [](Sub& s) {
             s.electricCouplingLaw = Law::LocalJvFile;
             s.localJVFileParameters.vUnit = "volt";
         },
         {"invalid unit, can use: { "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sub s = record();
        c.spoil(s);
        const std::string message = messageOf([&] { make(s); });
        for (const auto& part : c.messageParts)
            EXPECT_NE(message.find(part), std::string::npos) << message;
    }
    Sub badExpression = record(Law::MathExpression);
    // W is not defined for the expression, so it cannot be evaluated. This surfaces as a
    // runtime_error, unlike the invalid_argument for a bad dark table.
    badExpression.mathExprParameters.mathExpression = "a*V^2 + W";
    EXPECT_THROW(make(badExpression), std::runtime_error);
}

// One law object serves all threads, so whatever it remembers between calls must not leak from one
// thread's voltage into another's result.
TEST(ElTransferLaw, EveryThreadEvaluatesItsOwnVoltage)
{
    auto expr = make(record(Law::MathExpression));
    auto table = make(record(Law::LocalJvFile));
    const int n = 4000;
    std::vector<double> serialExpr(n), serialTable(n), parallelExpr(n), parallelTable(n);
    // Runs from -1.5 V to just under 2.5 V, past both ends of the table at -1 V and 2 V, so the
    // extrapolated parts are compared too.
    auto voltage = [](int i) { return -1.5 + 4.0 * i / n; };
    for (int i = 0; i < n; ++i) {
        serialExpr[i] = expr->getCurrentDensity(voltage(i), 0.0, 1) + expr->getCurrentDensityDerivative(voltage(i), 1);
        serialTable[i] = table->getCurrentDensity(voltage(i), 0.0, 1);
    }
#pragma omp parallel for schedule(dynamic, 7) num_threads(std::min(4, omp_get_max_threads()))
    for (int i = 0; i < n; ++i) {
        // 7919 and 4000 have no common factor, so j takes each index exactly once and no two
        // threads write the same element. The product stays below 3.2e7 and fits an int.
        const int j = (i * 7919) % n; // scattered, so the remembered intervals keep moving
        parallelExpr[j] =
            expr->getCurrentDensity(voltage(j), 0.0, 1) + expr->getCurrentDensityDerivative(voltage(j), 1);
        parallelTable[j] = table->getCurrentDensity(voltage(j), 0.0, 1);
    }
    // Compared bit for bit: a result may depend on the voltage alone, not on the thread or on the
    // interval found by the look-up before.
    EXPECT_EQ(parallelExpr, serialExpr);
    EXPECT_EQ(parallelTable, serialTable);
}
