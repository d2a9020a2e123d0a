/*
 * Checks the electric and thermal transfer laws through the factories that build them from a
 * coupling record. The derivative tests share one list of law combinations: analytic partials are
 * held against central differences, then the combined evaluation against the single calls. The
 * remaining tests recompute heat and current by hand, provoke errors in dispatch and construction,
 * and check which class a record yields and how a map finds laws by subdomain name. Throughout,
 * mesh 1 is the top sheet and mesh 2 the bottom one, while quantity 1 is the potential and
 * quantity 2 the temperature.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "fem/physics/laws/ElTransferLawDiodeModel.h"
#include "fem/physics/laws/ElTransferLawLocalJV.h"
#include "fem/physics/laws/ElTransferLawMathExpr.h"
#include "fem/physics/laws/ElTransferLawMottGurney.h"
#include "fem/physics/laws/ElTransferLawNone.h"
#include "fem/physics/laws/ElTransferLawOhm.h"
#include "fem/physics/laws/ThermTransferLawFullCpl.h"
#include "fem/physics/laws/ThermTransferLawLocalJV.h"
#include "fem/physics/laws/ThermTransferLawNoCpl.h"
#include "fem/physics/laws/TransferLawMap.h"

#include "LawRecords.h"

using namespace lawtest;

namespace {

struct Laws {
    // Shared because the thermal law is built around this same object; the map test checks that
    // both addresses agree.
    std::shared_ptr<fem::ElTransferLaw> electric;
    std::unique_ptr<fem::ThermTransferLaw> thermal;
};

// Builds the pair in the order the factories need: the electric law comes first because it is an
// argument of the thermal one. Exceptions from either factory pass through to the caller, which
// the error tests rely on. Passing false for bothElectrodes asks for a single solved sheet.
Laws make(const Sub& s, bool bothElectrodes = true)
{
    Laws laws;
    const auto ti = timeIntegration();
    laws.electric = fem::createElTransferLaw(s, ti);
    laws.thermal = fem::createThermTransferLaw(s, ti, bothElectrodes, laws.electric);
    return laws;
}

double centralDifference(const std::function<double(double)>& f, double x, double h)
{
    return (f(x + h) - f(x - h)) / (2.0 * h);
}

// One pair of laws with the point at which it is evaluated: potentials in V, temperatures in K.
struct LawCase {
    Law electric;
    Thermal thermal;
    bool bothElectrodes;
    double phiTop, phiBottom, Ttop, Tbottom;
};

// Every electric law under every thermal law, on one and on two sheets.
std::vector<LawCase> allLawCases()
{
    using Case = LawCase;
    // The first loop adds 6 * 5 - 1 = 29 combinations with two points each, the second 5 * 2 = 10
    // cases, 68 in all. The points give 0.6 V and -0.6 V, so both signs of the current direction
    // are covered.
    std::vector<Case> cases;
    for (Law electric : {Law::None, Law::Ohm, Law::MottGurney, Law::DiodeModel, Law::LocalJvFile, Law::MathExpression})
        for (Thermal thermal : {Thermal::None, Thermal::JouleHeatingOnlyOled, Thermal::JouleHeatingOnlyOpv,
                                Thermal::FullElectrothermalCouplingOled, Thermal::FullElectrothermalCouplingOpv}) {
            if (electric == Law::MathExpression && thermal == Thermal::FullElectrothermalCouplingOpv)
                continue; // has no dark law
            cases.push_back({electric, thermal, true, 0.9, 0.3, 310.0, 296.0});
            cases.push_back({electric, thermal, false, -0.2, 0.4, 305.0, 305.0});
        }
    for (Thermal thermal : {Thermal::None, Thermal::JouleHeatingOnlyOled, Thermal::JouleHeatingOnlyOpv,
                            Thermal::FullElectrothermalCouplingOled, Thermal::FullElectrothermalCouplingOpv}) {
        // These points keep both sheets between the table temperatures 280 K and 320 K, with means
        // of 295 K and 308 K that fall between the nodes. The -0.6 V of the second point lies just
        // below the lowest table voltage of -0.5 V.
        cases.push_back({Law::LocalTempJvFile, thermal, true, 0.9, 0.3, 292.0, 298.0});
        cases.push_back({Law::LocalTempJvFile, thermal, false, 0.1, 0.7, 312.0, 304.0});
    }
    return cases;
}

} // namespace

// Every derivative of every law against central differences of its own function.
TEST(TransferLawDerivatives, AllLawsAgainstCentralDifferences)
{
    for (const LawCase& c : allLawCases()) {
        SCOPED_TRACE(::testing::Message() << "electric " << static_cast<int>(c.electric) << ", thermal "
                                          << static_cast<int>(c.thermal) << ", both " << c.bothElectrodes);
        const Laws laws = make(record(c.electric, c.thermal), c.bothElectrodes);
        const fem::ElTransferLaw& el = *laws.electric;
        const double V = c.phiTop - c.phiBottom;
        // The whole voltage goes into the first potential with the second held at 0, because the
        // derivative function takes only the difference of the two.
        const double djdV = centralDifference([&](double v) { return el.getCurrentDensity(v, 0.0, 1); }, V, 1e-6);
        EXPECT_NEAR(el.getCurrentDensityDerivative(V, 1), djdV, 1e-6 * std::max(1.0, std::fabs(djdV)));

        const fem::ThermTransferLaw& law = *laws.thermal;
        // Goes through all 16 partials: two sheets and two equations, each differentiated by two
        // potentials and two temperatures.
        for (int mesh : {1, 2})
            for (int quantity : {1, 2})
                for (int derivativeMesh : {1, 2})
                    for (int derivativeQuantity : {1, 2}) {
                        double x[4] = {c.phiTop, c.phiBottom, c.Ttop, c.Tbottom};
                        // Maps the pair to the argument order top potential, bottom potential, top
                        // temperature, bottom temperature; quantity 2 of mesh 1 gives 1 * 2 + 0 =
                        // 2, the top temperature.
                        const int slot = (derivativeQuantity - 1) * 2 + (derivativeMesh - 1);
                        // Temperatures are in the hundreds, so their step is larger than that of
                        // the potentials, which are below 1 V.
                        const double h = derivativeQuantity == 1 ? 1e-6 : 1e-3;
                        // Changes one argument on a copy of the point, so the other three keep
                        // their values and x stays intact between calls.
                        auto f = [&](double value) {
                            double y[4] = {x[0], x[1], x[2], x[3]};
                            y[slot] = value;
                            return law.evaluateFunction(y[0], y[1], y[2], y[3], mesh, quantity);
                        };
                        const double numeric = centralDifference(f, x[slot], h);
                        // Subtracting two nearly equal values leaves a rounding error of about |f|
                        // / h times machine precision. It matters where the heat exchange is large
                        // but hardly depends on the varied potential: 2000 * (310 - 296) = 28000
                        // with h = 1e-6 allows 2.8e-4, far above the base tolerance of 1e-6.
                        const double roundOff = 1e-14 * std::fabs(f(x[slot])) / h;
                        const double analytic = law.evaluateDerivateFunction(x[0], x[1], x[2], x[3], mesh, quantity,
                                                                             derivativeMesh, derivativeQuantity);
                        // The tolerance is relative for slopes above 1 and absolute below, so a
                        // partial of zero can still be compared.
                        EXPECT_NEAR(analytic, numeric, 1e-6 * std::max(1.0, std::fabs(numeric)) + roundOff)
                            << "mesh " << mesh << " d(quantity " << quantity << ")/d(quantity " << derivativeQuantity
                            << " of mesh " << derivativeMesh << ")";
                    }
    }
}

// The assembly takes value and derivatives from one evaluation: the same bits as the single
// calls, inside the tables and far outside them (extrapolated), on both sheets and in both equations.
TEST(TransferLawDerivatives, OneEvaluationGivesTheBitsOfTheSingleCalls)
{
    for (const LawCase& c : allLawCases())
        for (double shift : {0.0, 4.0, -6.0}) {
            SCOPED_TRACE(::testing::Message() << "electric " << static_cast<int>(c.electric) << ", thermal "
                                              << static_cast<int>(c.thermal) << ", both " << c.bothElectrodes
                                              << ", shift " << shift);
            const Laws laws = make(record(c.electric, c.thermal), c.bothElectrodes);
            const double x[4] = {c.phiTop + shift, c.phiBottom, c.Ttop, c.Tbottom};
            for (int mesh : {1, 2}) {
                double j = 0.0, dj = 0.0;
                laws.electric->evaluate(x[0] - x[1], 0.0, mesh, j, dj);
                // Compared without tolerance on purpose: a combined path that merely reorders the
                // arithmetic can already differ in the last digit. A NaN fails as well, since it
                // never equals itself.
                EXPECT_EQ(j, laws.electric->getCurrentDensity(x[0] - x[1], 0.0, mesh));
                EXPECT_EQ(dj, laws.electric->getCurrentDensityDerivative(x[0] - x[1], mesh));
                for (int quantity : {1, 2}) {
                    const auto point = laws.thermal->evaluateWithDerivatives(x[0], x[1], x[2], x[3], mesh, quantity);
                    EXPECT_EQ(point.value, laws.thermal->evaluateFunction(x[0], x[1], x[2], x[3], mesh, quantity));
                    // Undoes the slot order of the test above: k = 2 gives mesh 1 + 0 = 1 and
                    // quantity 1 + 1 = 2, the top temperature.
                    for (int k = 0; k < 4; ++k)
                        EXPECT_EQ(point.derivatives[static_cast<std::size_t>(k)],
                                  laws.thermal->evaluateDerivateFunction(x[0], x[1], x[2], x[3], mesh, quantity,
                                                                         1 + k % 2, 1 + k / 2))
                            << "mesh " << mesh << " quantity " << quantity << " partial " << k;
                }
            }
        }
}

// Recomputes the sources from the record's numbers. The heat source carries a minus sign: heat
// gained by a sheet lowers it, heat lost raises it, so its derivative by the sheet's own
// temperature is positive.
TEST(ThermTransferLaw, SourcesAtFixedVoltageAndTemperature)
{
    // One solved sheet takes all the heat and loses it through both faces.
    {
        const Laws laws = make(record(Law::Ohm, Thermal::JouleHeatingOnlyOpv), false);
        // The Ohm law gives J = 2 * 0.5 = 1, so P = 0.5 + 40 = 40.5 W/m^2 with the absorbed light.
        // Both faces together lose 15 * (320 - 300) = 300, and the source becomes 259.5. The
        // bottom temperature of 0 K must leave no trace, as no exchange term exists here.
        const double V = 0.5, J = 1.0, P = V * J + 40.0;
        EXPECT_DOUBLE_EQ(laws.thermal->evaluateThermalSource(0.5, 0.0, 320.0, 0.0, 1), -(P - 15.0 * 20.0));
        EXPECT_DOUBLE_EQ(laws.thermal->thermalSourceDerivTemperatureTop(0.5, 0.0, 320.0, 0.0, 1), 15.0);
    }
    // Two sheets: half the heat each, exchanged through k/d.
    {
        const Laws laws = make(record(Law::Ohm, Thermal::JouleHeatingOnlyOpv), true);
        // The exchange coefficient is 0.2 / 1e-4 = 2000. The exchange enters the two sheets with
        // opposite signs and cancels in their sum, whereas each sheet loses heat only through its
        // own face, with 10 at the top and 5 at the bottom.
        const double P = 0.5 + 40.0, g = 0.2 / 1e-4;
        EXPECT_DOUBLE_EQ(laws.thermal->evaluateThermalSource(0.5, 0.0, 320.0, 310.0, 1),
                         -(0.5 * P + g * (310.0 - 320.0) - 10.0 * 20.0));
        EXPECT_DOUBLE_EQ(laws.thermal->evaluateThermalSource(0.5, 0.0, 320.0, 310.0, 2),
                         -(0.5 * P + g * (320.0 - 310.0) - 5.0 * 10.0));
        // Light heats the stack even without current.
        EXPECT_DOUBLE_EQ(laws.thermal->evaluateThermalSource(0.2, 0.2, 300.0, 300.0, 1), -0.5 * 40.0);
    }
    // In equilibrium, without voltage and light, no law produces heat.
    for (Thermal thermal : {Thermal::None, Thermal::JouleHeatingOnlyOled, Thermal::JouleHeatingOnlyOpv,
                            Thermal::FullElectrothermalCouplingOled, Thermal::FullElectrothermalCouplingOpv}) {
        Sub s = record(Law::DiodeModel, thermal);
        // The light has to be switched off here, otherwise the OPV laws would still report its
        // heat at zero voltage.
        s.jouleHeatingParameters.absorbedLightPower.setValueSI(0.0);
        const Laws laws = make(s);
        for (int mesh : {1, 2})
            EXPECT_EQ(laws.thermal->evaluateThermalSource(0.4, 0.4, 300.0, 300.0, mesh), 0.0);
    }
    // The OLED heat depends on |V J| only.
    {
        const Laws laws = make(record(Law::Ohm, Thermal::JouleHeatingOnlyOled));
        EXPECT_DOUBLE_EQ(laws.thermal->evaluateThermalSource(0.5, 0.0, 300.0, 300.0, 1),
                         laws.thermal->evaluateThermalSource(0.0, 0.5, 300.0, 300.0, 1));
        // Half of the heat goes to this sheet, and the factor 0.75 = 1 - 0.25 takes off the share
        // set in the record: 0.5 * 0.75 * (0.5 V * 1 A/m^2) = 0.1875. The absorbed light of 40
        // does not enter the OLED heat.
        EXPECT_DOUBLE_EQ(laws.thermal->evaluateThermalSource(0.5, 0.0, 300.0, 300.0, 1), -0.5 * 0.75 * 0.5);
    }
    // At the measurement temperature the Arrhenius factor is 1.
    for (Thermal thermal : {Thermal::FullElectrothermalCouplingOled, Thermal::FullElectrothermalCouplingOpv}) {
        // The factor uses the mean of both sheets: (290 + 310) / 2 = 300 K is the measurement
        // temperature, although neither sheet is at it.
        const Laws laws = make(record(Law::DiodeModel, thermal));
        for (int mesh : {1, 2})
            EXPECT_DOUBLE_EQ(laws.thermal->evaluateElectricSource(0.7, 0.1, 290.0, 310.0, mesh),
                             laws.electric->getCurrentDensity(0.6, 0.0, mesh));
    }
    // Above it only the dark part of the OPV current grows; the OLED current grows as a whole.
    {
        const Laws opv = make(record(Law::DiodeModel, Thermal::FullElectrothermalCouplingOpv));
        const Laws oled = make(record(Law::DiodeModel, Thermal::FullElectrothermalCouplingOled));
        // A cast to a reference throws std::bad_cast for any other class, so the members read
        // below belong to the expected law.
        const auto& full = dynamic_cast<const fem::ThermTransferLawFullCplOPV&>(*opv.thermal);
        // The mean temperature is 640 / 2 = 320 K, hence 1 / 320 is written as 2 / 640.
        const double f = std::exp((1.0 / 300.0 - 2.0 / 640.0) * full.activationTemperature);
        const double j = opv.electric->getCurrentDensity(0.6, 0.0, 1);
        const double dark = full.darkLaw->getCurrentDensity(0.6, 0.0, 1);
        // The current splits into a light part j - dark, which stays, and a dark part scaled by f;
        // their sum is j + dark * (f - 1). The OLED check below scales all of j and reads sheet 2,
        // where the sign is reversed.
        EXPECT_NEAR(opv.thermal->evaluateElectricSource(0.6, 0.0, 320.0, 320.0, 1), j + dark * (f - 1.0), 1e-9);
        EXPECT_NEAR(oled.thermal->evaluateElectricSource(0.6, 0.0, 320.0, 320.0, 2), -j * f, 1e-9);
    }
    // Table at a fixed temperature: the sheet temperatures do not enter the current.
    {
        const Laws laws = make(record(Law::LocalTempJvFile, Thermal::JouleHeatingOnlyOpv));
        // At the fixed 310 K the table formula gives (0.25 + 0.25) * (1 + 0.02 * 10) = 0.6,
        // whatever the sheets at 280 K and 290 K say.
        const double J310 = (0.25 + 0.25) * 1.2;
        EXPECT_NEAR(laws.thermal->evaluateElectricSource(0.5, 0.0, 280.0, 290.0, 1), J310, 1e-3);
        EXPECT_EQ(laws.thermal->evaluateElectricSource(0.5, 0.0, 280.0, 290.0, 2),
                  -laws.thermal->evaluateElectricSource(0.5, 0.0, 280.0, 290.0, 1));
        EXPECT_EQ(laws.thermal->electricSourceDerivTemperatureTop(0.5, 0.0, 280.0, 290.0, 1), 0.0);
        EXPECT_EQ(laws.thermal->electricSourceDerivTemperatureBottom(0.5, 0.0, 280.0, 290.0, 2), 0.0);
        // Only the top face and the exchange with the other sheet remain, 10 + 2000, because the
        // current has no temperature slope.
        EXPECT_DOUBLE_EQ(laws.thermal->thermalSourceDerivTemperatureTop(0.5, 0.0, 280.0, 290.0, 1), 10.0 + 2e3);
        // With full coupling the mean temperature is used.
        const Laws coupled = make(record(Law::LocalTempJvFile, Thermal::FullElectrothermalCouplingOpv));
        EXPECT_NEAR(coupled.thermal->evaluateElectricSource(0.5, 0.0, 280.0, 300.0, 1), 0.5 * 0.8, 1e-3); // at 290 K
    }
}

TEST(ThermTransferLaw, DispatchAndConstructionErrors)
{
    const Laws laws = make(record(Law::Ohm, Thermal::JouleHeatingOnlyOpv));
    // Quantity 3 is accepted for the value and yields the heat source, yet the derivative call
    // below rejects it.
    EXPECT_EQ(laws.thermal->evaluateFunction(0.5, 0.0, 310.0, 300.0, 1, 3),
              laws.thermal->evaluateThermalSource(0.5, 0.0, 310.0, 300.0, 1));
    // Each triple holds equation, derivative mesh and derivative quantity, with the sheet fixed at
    // 1. The four entries break one index at a time: equation 3, mesh 3, derivative quantity 0 and
    // equation 0.
    for (auto triple : {std::vector<int>{3, 1, 1}, {1, 3, 1}, {2, 1, 0}, {0, 2, 2}})
        EXPECT_THROW(
            {
                try {
                    laws.thermal->evaluateDerivateFunction(0.5, 0.0, 310.0, 300.0, 1, triple[0], triple[1], triple[2]);
                } catch (const std::runtime_error& e) {
                    EXPECT_STREQ(e.what(),
                                 "ThermTransferLaw::evaluateDerivateFunction: unsupported meshId/solQuant combination");
                    // Thrown again so that EXPECT_THROW still sees it; the inner handler only
                    // compares the text.
                    throw;
                }
            },
            std::runtime_error);

    try {
        make(record(Law::MathExpression, Thermal::FullElectrothermalCouplingOpv));
        // Reached only if nothing was thrown. An exception of another type skips the handler and
        // fails the test too.
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Configuration error: No dark transfer law found");
    }

    // With all rows at 300 K the table has no temperature axis left and each voltage occurs three
    // times. The error is std::invalid_argument, which does not derive from the std::runtime_error
    // caught above, so the two kinds cannot be mistaken for each other.
    Sub oneTemperature = record(Law::LocalTempJvFile, Thermal::JouleHeatingOnlyOled);
    for (double& T : oneTemperature.localTempJVFileParameters.temperatureValues)
        T = 300.0;
    try {
        make(oneTemperature);
        ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("\"absorber\" (file \"cell.jvt\"): cannot be interpolated"),
                  std::string::npos)
            << e.what();
    }
    Sub badUnit = record(Law::LocalTempJvFile, Thermal::JouleHeatingOnlyOpv);
    badUnit.localTempJVFileParameters.tempUnit = "C";
    EXPECT_THROW(make(badUnit), std::invalid_argument);

    Sub nanHeat = record(Law::Ohm, Thermal::JouleHeatingOnlyOled);
    // NaN makes every ordering comparison false, so a check that merely looks for values below a
    // limit would let it through. The message must name both the law and the field.
    nanHeat.jouleHeatingParameters.heatTransferTop.setValueSI(std::nan(""));
    try {
        make(nanHeat);
        ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& e) {
        const std::string m = e.what();
        EXPECT_NE(m.find("joule-heating-only-oled"), std::string::npos) << m;
        EXPECT_NE(m.find("heatTransferTop"), std::string::npos) << m;
    }
    // With two sheets the exchange coefficient k/d would divide by this zero thickness. The same
    // record is valid for one sheet, so the check must depend on bothElectrodes.
    Sub noThickness = record(Law::Ohm, Thermal::FullElectrothermalCouplingOled);
    noThickness.jouleHeatingParameters.stackThickness.setValueSI(0.0);
    EXPECT_THROW(make(noThickness, true), std::invalid_argument);
    EXPECT_NO_THROW(make(noThickness, false)); // one sheet: no exchange between the sheets
}

// Pairs each choice in the record with the exact classes expected. For the temperature table the
// electric law is the empty one, as the thermal law reads the current itself. That thermal law
// takes the OPV form for Thermal::None and even for the unknown value 9, while the same kind of
// value with an Ohm law is an error further down.
TEST(TransferLawMap, FactoriesChooseTheLawOfTheRecord)
{
    struct Case {
        Law electric;
        Thermal thermal;
        const std::type_info& electricType;
        const std::type_info& thermalType;
    } cases[] = {
        {Law::None, Thermal::None, typeid(fem::ElTransferLawNone), typeid(fem::ThermTransferLawNone)},
        {Law::Ohm, Thermal::JouleHeatingOnlyOled, typeid(fem::ElTransferLawOhm),
         typeid(fem::ThermTransferLawNoCplOLED)},
        {Law::MottGurney, Thermal::JouleHeatingOnlyOpv, typeid(fem::ElTransferLawMottGurney),
         typeid(fem::ThermTransferLawNoCplOPV)},
        {Law::DiodeModel, Thermal::FullElectrothermalCouplingOled, typeid(fem::ElTransferLawDiodeModel),
         typeid(fem::ThermTransferLawFullCplOLED)},
        {Law::LocalJvFile, Thermal::FullElectrothermalCouplingOpv, typeid(fem::ElTransferLawLocalJV),
         typeid(fem::ThermTransferLawFullCplOPV)},
        {Law::MathExpression, Thermal::None, typeid(fem::ElTransferLawMathExpr), typeid(fem::ThermTransferLawNone)},
        {Law::LocalTempJvFile, Thermal::FullElectrothermalCouplingOpv, typeid(fem::ElTransferLawNone),
         typeid(fem::ThermTransferLawLocalJVOPV)},
        {Law::LocalTempJvFile, Thermal::FullElectrothermalCouplingOled, typeid(fem::ElTransferLawNone),
         typeid(fem::ThermTransferLawLocalJVOLED)},
        {Law::LocalTempJvFile, Thermal::JouleHeatingOnlyOled, typeid(fem::ElTransferLawNone),
         typeid(fem::ThermTransferLawLocalJVOLED)},
        {Law::LocalTempJvFile, Thermal::None, typeid(fem::ElTransferLawNone), typeid(fem::ThermTransferLawLocalJVOPV)},
        {Law::LocalTempJvFile, static_cast<Thermal>(9), typeid(fem::ElTransferLawNone),
         typeid(fem::ThermTransferLawLocalJVOPV)},
    };
    for (const Case& c : cases) {
        const Laws laws = make(record(c.electric, c.thermal));
        // Applied to an object of a polymorphic class, typeid yields its dynamic type, so a class
        // derived from the expected one would fail here, which a dynamic_cast would accept.
        EXPECT_EQ(typeid(*laws.electric), c.electricType);
        EXPECT_EQ(typeid(*laws.thermal), c.thermalType);
        EXPECT_EQ(&laws.thermal->getElTransferLaw(), laws.electric.get());
    }
    const Laws tableLaws = make(record(Law::LocalTempJvFile, Thermal::FullElectrothermalCouplingOpv));
    const auto& table = dynamic_cast<const fem::ThermTransferLawLocalJV&>(*tableLaws.thermal);
    EXPECT_FALSE(table.useFixedTemperature);

    // The electric factory runs first in make, so its message is the one that arrives.
    for (Law unsupported :
         {Law::MottGurneyArrhenius, Law::AltazinOled, Law::AltazinOpv, Law::LanzSipv, static_cast<Law>(11)})
        try {
            make(record(unsupported));
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Electric source term not supported");
        }
    try {
        // The Ohm law is built without trouble, which leaves the thermal factory as the source of
        // the error.
        make(record(Law::Ohm, static_cast<Thermal>(5)));
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Thermal source term not supported");
    }
}

TEST(TransferLawMap, LawsByExactSubdomainName)
{
    input::SimulationParameters parameters;
    parameters.timeIntegration = timeIntegration();
    parameters.couplingElectric.method = input::CouplingMethod::SingleThermal;
    {
        // An empty list is no error in itself; only looking up a name throws, and the message
        // repeats that name.
        const fem::TransferLawMap empty(parameters);
        EXPECT_TRUE(empty.elTransferLaws.empty() && empty.thermTransferLaws.empty());
        try {
            empty.getElTransferLaw("absorber");
            ADD_FAILURE();
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "No electric transfer law found for material/subdomain absorber");
        }
        try {
            empty.getThermTransferLaw("absorber");
            ADD_FAILURE();
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "No thermal transfer law found for material/subdomain absorber");
        }
    }
    // A reference into parameters, so assigning or appending here changes what the next map is
    // built from.
    auto& list = parameters.couplingElectric.subdomainCouplingParameters;
    list = {record(Law::Ohm, Thermal::JouleHeatingOnlyOpv, "absorber"), record(Law::DiodeModel, Thermal::None, "edge"),
            record(Law::MottGurney, Thermal::JouleHeatingOnlyOled, "absorber")};
    {
        const fem::TransferLawMap map(parameters);
        // Three records but two names: the later "absorber" replaces the earlier one in both maps,
        // so Mott-Gurney and OLED win over Ohm and OPV.
        EXPECT_EQ(map.elTransferLaws.size(), 2u);
        EXPECT_NE(dynamic_cast<fem::ElTransferLawMottGurney*>(map.getElTransferLaw("absorber")), nullptr);
        auto* thermal = dynamic_cast<fem::ThermTransferLawNoCplOLED*>(map.getThermTransferLaw("absorber"));
        ASSERT_NE(thermal, nullptr);
        EXPECT_EQ(&thermal->getElTransferLaw(), map.getElTransferLaw("absorber"));
        EXPECT_FALSE(thermal->bothElectrodes); // single-thermal solves one sheet
        EXPECT_EQ(thermal->heatShare, 1.0);
        EXPECT_THROW(map.getElTransferLaw("Absorber"), std::invalid_argument);
    }
    parameters.couplingElectric.method = input::CouplingMethod::FullNewtonThermal;
    // The temporary map lives until the end of this statement, long enough to read through the
    // pointer; storing the pointer for later would leave it dangling.
    EXPECT_TRUE(fem::TransferLawMap(parameters).getThermTransferLaw("edge")->bothElectrodes);

    // A law that cannot be built stops the whole map.
    list.push_back(record(Law::AltazinOpv, Thermal::None, "late"));
    // The braces matter: with parentheses this statement would declare a new variable named
    // parameters instead of building a map from the list.
    EXPECT_THROW(fem::TransferLawMap{parameters}, std::runtime_error);
}
