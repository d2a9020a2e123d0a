/*
 * Checks the single conditions: how a parameter record becomes a value in SI units, how a startup
 * curve or a flux scale changes it, and when bad input is refused. Small helpers fill a record, a
 * test adds what it needs, and the condition is built from the result. Dirichlet, Neumann and
 * material conditions accept a bad unit at construction and throw when the value is read, while
 * Robin conditions throw from the constructor. Binding line elements sets the scale of a total
 * flux, so it has to come before the value is read. The last test covers the order and membership
 * of bound entities.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "../support/MessageOf.h"
#include "fem/EleLine2.h"
#include "fem/EleTri3.h"
#include "fem/Node.h"
#include "fem/Vocabulary.h"
#include "fem/physics/CouplingCondition.h"
#include "fem/physics/DirichletCondition.h"
#include "fem/physics/MaterialCondition.h"
#include "fem/physics/NeumannCondition.h"
#include "fem/physics/NodeOutputCondition.h"
#include "fem/physics/OutputCondition.h"
#include "fem/physics/RobinCondition.h"

namespace {

using fem::PdeType;
using fem::SolutionQuantity;
using input::RobinBCFluxType;
using input::RobinBCFunctionType;

// The equation follows from the quantity: Temperature goes with ThermalTransfer, and anything
// else, None included, with ElectricTransfer. The 3 is the geometry type, which a test below reads
// back.
input::DirichletConditionParameters dirichlet(double value, const std::string& unit,
                                              SolutionQuantity q = SolutionQuantity::Potential)
{
    input::DirichletConditionParameters p(
        3, "contact", 1, q == SolutionQuantity::Temperature ? PdeType::ThermalTransfer : PdeType::ElectricTransfer, q);
    p.value = value;
    p.unit = unit;
    return p;
}

TEST(StartupCurve, RampsDirichletValues)
{
    // The first nine values follow 1 / (1 + exp(-12 * ((step + 1) / 10 - 0.5))). Step 4 gives an
    // exponent of 0 and so 0.5; step 0 gives 1 / (1 + exp(4.8)), about 0.00816. The last step
    // would reach only about 0.9975 by this formula, but must be exactly 1.
    const double expected[] = {
        0.008162571153159897, 0.026596993576865856, 0.08317269649392235, 0.23147521650098232, 0.5,
        0.7685247834990175,   0.9168273035060777,   0.973403006423134,   0.9918374288468401,  1.0};
    fem::DirichletCondition ramped(dirichlet(1.0, "V"), std::make_shared<fem::StartupCurve>(true, 10));
    for (unsigned step = 0; step < 10; ++step)
        EXPECT_DOUBLE_EQ(ramped.getValueAtStep(step), expected[step]) << step;
    // Past the ramp the value stays at the full one, compared exactly, so that no remainder of the
    // curve is left in a long run.
    for (unsigned step : {10u, 11u, 1000u})
        EXPECT_EQ(ramped.getValueAtStep(step), 1.0);

    // Four ways to have no ramp: a single step, which is already the last one, zero steps, a curve
    // switched off, and no curve at all. Each must give the full value from step 0.
    const std::shared_ptr<fem::StartupCurve> flat[] = {std::make_shared<fem::StartupCurve>(true, 1),
                                                       std::make_shared<fem::StartupCurve>(true, 0),
                                                       std::make_shared<fem::StartupCurve>(false, 10), nullptr};
    for (const auto& curve : flat) {
        fem::DirichletCondition c(dirichlet(1.0, "V"), curve);
        for (unsigned step : {0u, 1u, 5u, 50u})
            EXPECT_EQ(c.getValueAtStep(step), 1.0);
    }
}

TEST(DirichletCondition, ValuesInSI)
{
    fem::DirichletCondition kelvin(dirichlet(300, "K", SolutionQuantity::Temperature), nullptr);
    EXPECT_EQ(kelvin.getValueSI(), 300.0);
    // With two steps, step 0 lies in the middle of the curve and gives half of 0.25 V. getValueSI
    // leaves the ramp out and gives the full 0.25.
    fem::DirichletCondition millivolt(dirichlet(250, "mV"), std::make_shared<fem::StartupCurve>(true, 2));
    EXPECT_DOUBLE_EQ(millivolt.getValueSI(), 0.25);
    EXPECT_DOUBLE_EQ(millivolt.getValueAtStep(0), 0.25 * 0.5);
    EXPECT_EQ(millivolt.getBoundaryGeomType(), 3);
    EXPECT_EQ(millivolt.getIdentifier(), "contact");
    EXPECT_EQ(millivolt.getMeshIdentifier(), 1);
    EXPECT_EQ(millivolt.getPdeType(), 1);
    EXPECT_EQ(millivolt.getSolutionQuantity(), 1);

    // A record of no quantity is made, and fails only when its value is asked for.
    fem::DirichletCondition none(dirichlet(1, "V", SolutionQuantity::None), nullptr);
    EXPECT_EQ(messageOf<std::runtime_error>([&] { none.getValueSI(); }),
              "Unsupported solution quantity for dirichlet condition!");
    EXPECT_EQ(messageOf<std::runtime_error>([&] { none.getValueAtStep(0); }),
              "Unsupported solution quantity for dirichlet condition!");
    // The constructor takes the unit as it is; it is looked up only when the value is read, and
    // the message then lists the units allowed for a potential.
    fem::DirichletCondition badUnit(dirichlet(1, "kV"), nullptr);
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { badUnit.getValueSI(); }), "invalid unit, can use: { V mV }");
}

// Line elements of the given lengths along the x axis, and a triangle that must not count.
struct Lines {
    // Owns the nodes and elements whose bare pointers make() returns, so the struct must live as
    // long as those are used. Growing the vectors moves only the owning pointers; elements from
    // earlier calls stay where they are.
    std::vector<std::unique_ptr<fem::Node>> nodes;
    std::vector<std::unique_ptr<fem::Element>> elements;

    // Each line gets two nodes of its own and runs in y from (x, 0) to (x, length), with x going
    // up by 1 per line. A length of 0 puts both nodes on one point. The result holds only the
    // elements of this call, not those of earlier ones.
    std::vector<fem::Element*> make(const std::vector<double>& lengths, bool withTriangle = false)
    {
        std::vector<fem::Element*> set;
        double x = 0.0;
        for (double length : lengths) {
            nodes.push_back(std::make_unique<fem::Node>(0, x, 0.0, 0.0));
            nodes.push_back(std::make_unique<fem::Node>(1, x, length, 0.0));
            x += 1.0;
            elements.push_back(std::make_unique<fem::EleLine2>(
                2, std::vector<fem::Node*>{nodes[nodes.size() - 2].get(), nodes.back().get()}));
            set.push_back(elements.back().get());
        }
        // The triangle takes the first three nodes, and a line brings only two, so on a fresh
        // struct at least two lengths are needed.
        if (withTriangle) {
            elements.push_back(std::make_unique<fem::EleTri3>(
                2, std::vector<fem::Node*>{nodes[0].get(), nodes[1].get(), nodes[2].get()}));
            set.push_back(elements.back().get());
        }
        return set;
    }
};

// The number of values decides between scalar and vector: one makes a scalar, two a vector, and an
// empty list neither.
input::NeumannConditionParameters neumann(std::vector<double> values, const std::string& unit, RobinBCFluxType flux,
                                          PdeType pde = PdeType::ElectricTransfer,
                                          SolutionQuantity q = SolutionQuantity::Potential)
{
    input::NeumannConditionParameters p(2, "edge", 1, pde, q);
    p.values = std::move(values);
    p.unit = unit;
    p.fluxType = flux;
    return p;
}

// For a total flux, setEntities adds up the line lengths and keeps the inverse as the scale that
// getValueSI multiplies in.
TEST(NeumannCondition, TotalFluxIsSpreadOverTheLineLength)
{
    Lines lines;
    fem::NeumannCondition c(neumann({2}, "mA", RobinBCFluxType::TotalFlux), nullptr);
    // The lengths add up to 4e-3, so the scale is 1 / 4e-3 = 250 and 2 mA becomes 0.002 * 250 =
    // 0.5. The triangle is in the set but must add nothing to the length.
    c.setEntities(lines.make({1e-3, 3e-3}, true));
    EXPECT_NEAR(c.getFluxScale(), 250.0, 1e-10);
    EXPECT_NEAR(c.getValueSI(), 0.5, 1e-13);
    EXPECT_TRUE(c.isScalar());
    EXPECT_FALSE(c.isVector());

    // A second binding recomputes the scale from the new set alone.
    c.setEntities(lines.make({0.5}));
    EXPECT_DOUBLE_EQ(c.getFluxScale(), 2.0);
    // Binding a condition to its own entities must work too: the set may not be lost on the way,
    // and the scale stays 1 / 0.5 = 2.
    c.setEntities(c.getEntities());
    EXPECT_DOUBLE_EQ(c.getFluxScale(), 2.0);

    fem::NeumannCondition noLines(neumann({1}, "A", RobinBCFluxType::TotalFlux), nullptr);
    // An empty set has length zero, so binding itself throws; otherwise the scale would be a
    // division by zero.
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { noLines.setEntities({}); }),
              "condition \"edge\": a total flux cannot be spread over lines of zero length");

    // Other flux types keep their scale.
    fem::NeumannCondition perLength(neumann({3, -4}, "mA/cm", RobinBCFluxType::FluxPerLength), nullptr);
    perLength.setEntities(lines.make({2.0}));
    EXPECT_EQ(perLength.getFluxScale(), 1.0);
    EXPECT_TRUE(perLength.isVector());
    // 3 mA/cm is 0.003 A over 0.01 m, or 0.3 A/m. For a vector the scalar getter gives the first
    // entry, and the second, -4, becomes -0.4.
    EXPECT_DOUBLE_EQ(perLength.getValueSI(), 0.3);
    const std::vector<double> vector = perLength.getVectorValueSI();
    ASSERT_EQ(vector.size(), 2u);
    EXPECT_DOUBLE_EQ(vector[1], -0.4);
}

TEST(NeumannCondition, UnitTableByPdeQuantityAndFluxType)
{
    // The value is 1 in each case, so the expected number is the unit's factor itself. For
    // example, mA/cm^2 is 1e-3 over 1e-4, which makes 10.
    const struct {
        PdeType pde;
        SolutionQuantity q;
        RobinBCFluxType flux;
        const char* unit;
        double si;
    } cases[] = {
        {PdeType::ElectricTransfer, SolutionQuantity::Potential, RobinBCFluxType::FluxPerArea, "mA/cm^2", 10.0},
        {PdeType::ThermalTransfer, SolutionQuantity::Temperature, RobinBCFluxType::TotalFlux, "W", 1.0},
        {PdeType::ThermalTransfer, SolutionQuantity::Temperature, RobinBCFluxType::FluxPerLength, "W/m", 1.0},
        {PdeType::ThermalTransfer, SolutionQuantity::Temperature, RobinBCFluxType::FluxPerArea, "mW/cm^2", 10.0},
    };
    for (const auto& c : cases) {
        fem::NeumannCondition n(neumann({1}, c.unit, c.flux, c.pde, c.q), nullptr);
        EXPECT_DOUBLE_EQ(n.getValueSI(), c.si) << c.unit;
    }

    const std::string unsupported = "Unsupported PDE type/solution quantity in Neumann boundary condition";
    // A scalar zero is returned before the field is checked, so even an unsupported pair of
    // equation and quantity gives 0. The vector getter has no such way out and throws for the same
    // record.
    fem::NeumannCondition zero(
        neumann({0}, "A/m", RobinBCFluxType::FluxPerLength, PdeType::ElectricTransfer, SolutionQuantity::Temperature),
        nullptr);
    EXPECT_EQ(zero.getValueSI(), 0.0);
    EXPECT_EQ(messageOf<std::runtime_error>([&] { zero.getVectorValueSI(); }), unsupported);
    fem::NeumannCondition mixed(
        neumann({1}, "A/m", RobinBCFluxType::FluxPerLength, PdeType::ThermalTransfer, SolutionQuantity::Potential),
        nullptr);
    EXPECT_EQ(messageOf<std::runtime_error>([&] { mixed.getValueSI(); }), unsupported);
    // With no values there is nothing to convert, yet the vector getter still throws: the field is
    // checked in any case, not just when an entry is reached.
    fem::NeumannCondition emptyMixed(
        neumann({}, "A/m", RobinBCFluxType::FluxPerLength, PdeType::ThermalTransfer, SolutionQuantity::Potential),
        nullptr);
    EXPECT_FALSE(emptyMixed.isScalar());
    EXPECT_FALSE(emptyMixed.isVector());
    EXPECT_EQ(messageOf<std::runtime_error>([&] { emptyMixed.getVectorValueSI(); }), unsupported);
    // "W" is a valid unit for a total heat flux, but not here: the allowed units depend on
    // equation, quantity and flux type together.
    fem::NeumannCondition badUnit(neumann({1}, "W", RobinBCFluxType::FluxPerLength), nullptr);
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { badUnit.getValueSI(); }), "invalid unit, can use: { A/m mA/cm }");
}

// Sets only the kind of function and the flux type. The test must fill in the function's
// parameters before it builds the condition, since units and tables are checked in the
// constructor.
input::RobinConditionParameters robin(RobinBCFunctionType type, RobinBCFluxType flux = RobinBCFluxType::FluxPerLength)
{
    input::RobinConditionParameters p(2, "cooling", 1, PdeType::ThermalTransfer, SolutionQuantity::Temperature);
    p.type = type;
    p.fluxType = flux;
    return p;
}

TEST(RobinCondition, LinearDiodeAndTabularFunctions)
{
    auto linear = robin(RobinBCFunctionType::Linear);
    linear.linearParameters.a = 5;
    linear.linearParameters.aUnit = "W/(m^2*K)";
    linear.linearParameters.b = 300;
    linear.linearParameters.bUnit = "K";
    // The linear function is a * (u - b): zero at u = 300, and 5 * (310 - 300) = 50 at 310. Its
    // derivative is a at any u.
    fem::RobinCondition lin(linear);
    EXPECT_EQ(lin.getValue(300), 0.0);
    EXPECT_DOUBLE_EQ(lin.getValue(310), 50.0);
    EXPECT_EQ(lin.getDerivative(123), 5.0);

    auto diode = robin(RobinBCFunctionType::Diode);
    diode.diodeModelParameters.darkSaturationCurrent.setValue(1e-9, "A/m^2");
    diode.diodeModelParameters.temperature.setValue(300, "K");
    diode.diodeModelParameters.idealityFactor = 1.5;
    // Without a short-circuit current the diode must give exactly 0 at 0 V, because exp(0) - 1
    // vanishes. The ideality factor of 1.5 enters through vt, which is about 0.0388 here.
    fem::RobinCondition dark(diode);
    EXPECT_EQ(dark.getValue(0.0), 0.0);
    const double vt = 1.5 * 1.38064852e-23 * 300 / 1.60217653e-19;
    EXPECT_NEAR(dark.getValue(0.5), 1e-9 * (std::exp(0.5 / vt) - 1), 1e-18);
    diode.diodeModelParameters.shortCircuitCurrent.setValue(20, "mA/cm^2");
    diode.diodeModelParameters.parallelConductivity.setValue(3, "S/m^2");
    // The record is reused with two more parameters. At 0 V the exponential and the parallel term
    // vanish, which leaves the short-circuit current with a minus sign: 20 mA/cm^2 is 200 A/m^2.
    fem::RobinCondition lit(diode);
    EXPECT_NEAR(lit.getValue(0.0), -200.0, 1e-12);
    // The central difference checks the derivative without repeating its formula. Values near 200
    // carry rounding errors of about 1e-14, which dividing by 2e-6 raises to about 1e-8, still
    // well within the tolerance of 1e-6.
    const double h = 1e-6;
    EXPECT_NEAR(lit.getDerivative(0.4), (lit.getValue(0.4 + h) - lit.getValue(0.4 - h)) / (2 * h), 1e-6);

    auto tabular = robin(RobinBCFunctionType::Tabular);
    tabular.tabularValues.tabularValuesFile = "flux.csv";
    tabular.tabularValues.xValues = {0, 1000, 2000};
    tabular.tabularValues.xUnit = "mV";
    tabular.tabularValues.yValues = {0, 1, 0};
    tabular.tabularValues.yUnit = "";
    // In volts the table is (0, 0), (1, 1), (2, 0). The natural cubic spline on the first interval
    // is 1.5 x - 0.5 x^3, so 0.5 gives 0.75 - 0.0625 = 0.6875. Outside the table it goes on as a
    // straight line with the end slope: -1.5 per volt past 2, hence -1.5 at 3, and 1.5 below 0.
    fem::RobinCondition table(tabular);
    EXPECT_DOUBLE_EQ(table.getValue(0.5), 0.6875);
    EXPECT_DOUBLE_EQ(table.getValue(3.0), -1.5);
    EXPECT_DOUBLE_EQ(table.getDerivative(-1.0), 1.5);
}

TEST(RobinCondition, FluxScaleAndRefusedFunctions)
{
    auto perArea = robin(RobinBCFunctionType::Linear, RobinBCFluxType::FluxPerArea);
    perArea.linearParameters.a = 2;
    // For a flux per area the scale is the stack thickness in metres: 100 nm is 1e-7, so the value
    // at 3 is 2 * 3 * 1e-7. The derivative must carry the same scale, or it would not belong to
    // the value.
    perArea.stackThickness.setValue(100, "nm");
    fem::RobinCondition area(perArea);
    EXPECT_DOUBLE_EQ(area.getFluxScale(), 1e-7);
    EXPECT_DOUBLE_EQ(area.getValue(3), 6e-7);
    EXPECT_DOUBLE_EQ(area.getDerivative(3), 2e-7);
    EXPECT_EQ(area.getFluxType(), 2);

    auto total = robin(RobinBCFunctionType::Linear, RobinBCFluxType::TotalFlux);
    total.linearParameters.a = 1;
    fem::RobinCondition spread(total);
    Lines lines;
    // Two lines of 0.25 make a length of 0.5 and a scale of 2, as for a Neumann total flux. Lines
    // of zero length are refused in the same way.
    spread.setEntities(lines.make({0.25, 0.25}));
    EXPECT_DOUBLE_EQ(spread.getValue(1.0), 2.0);
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { spread.setEntities(lines.make({0.0})); }),
              "condition \"cooling\": a total flux cannot be spread over lines of zero length");

    // The cast makes a value for which there is no function; it must be refused at construction,
    // not at the first evaluation.
    auto unknown = robin(static_cast<RobinBCFunctionType>(4));
    EXPECT_EQ(messageOf<std::runtime_error>([&] { fem::RobinCondition c(unknown); }),
              "Unsupported robin boundary condition function");
    auto badUnit = robin(RobinBCFunctionType::Linear);
    badUnit.linearParameters.aUnit = "parsec";
    EXPECT_EQ(messageOf<std::runtime_error>([&] { fem::RobinCondition c(badUnit); }),
              " UnitHelper::convertToSI: Unit not found: parsec");

    // Tables that cannot carry a spline are refused, naming the file.
    const struct {
        std::vector<double> x;
        std::vector<double> y;
        const char* reason;
    } refused[] = {{{0, 1}, {0, 1}, "at least 3 rows are needed"},
                   {{0, 1, 2}, {0, 1}, "the x and y columns differ in length"},
                   // The spline would take these in file order and answer wrong or non-finite fluxes.
                   {{0, 1, 1, 1, 2}, {0, 1, 2, 3, 4}, "the x values must rise strictly (table row 3)"},
                   {{2, 1, 0}, {0, 1, 0}, "the x values must rise strictly (table row 2)"}};
    for (const auto& t : refused) {
        auto tabular = robin(RobinBCFunctionType::Tabular);
        tabular.tabularValues.tabularValuesFile = "short.csv";
        tabular.tabularValues.xValues = t.x;
        tabular.tabularValues.yValues = t.y;
        EXPECT_EQ(messageOf<std::invalid_argument>([&] { fem::RobinCondition c(tabular); }),
                  std::string("tabular robin values of file \"short.csv\": ") + t.reason);
    }
}

TEST(Conditions, MaterialSheetResistanceInSIFromConstruction)
{
    // The thermal case is paired with Potential and still takes its thermal unit, so the equation
    // alone selects the unit table.
    const struct {
        PdeType pde;
        double value;
        const char* unit;
        double si;
    } cases[] = {{PdeType::ElectricTransfer, 10, "mohm", 0.01},
                 {PdeType::ElectricTransfer, 2, "Kohm", 2000},
                 {PdeType::ThermalTransfer, 4, "K/(W*sq)", 4},
                 {PdeType::ElectricTransfer, 1, "", 1}}; // the record's default, no reader involved
    for (const auto& c : cases) {
        input::MaterialConditionParameters m(1, "grid", 2, c.pde, SolutionQuantity::Potential);
        m.rSquare = c.value;
        m.rSquareUnit = c.unit;
        EXPECT_DOUBLE_EQ(fem::MaterialCondition(m).getSheetResistance(), c.si) << c.unit;
    }
    // A unit of the other kind is refused when the value is asked for, with the unit's message.
    input::MaterialConditionParameters wrong(1, "grid", 2, PdeType::ThermalTransfer, SolutionQuantity::Temperature);
    wrong.rSquareUnit = "ohm";
    const fem::MaterialCondition thermal(wrong);
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { thermal.getSheetResistance(); }),
              "invalid unit, can use: { K/(W*sq) }");
}

TEST(Conditions, CouplingAndOutputRecords)
{
    // The conductivity has no unit in this record and must come back unchanged.
    input::CouplingConditionParameters k(2, "shunt", 1, PdeType::ElectricTransfer, SolutionQuantity::Potential);
    k.conductivity = 4.5;
    fem::CouplingCondition coupling(k);
    EXPECT_EQ(coupling.getConductivity(), 4.5);
    EXPECT_EQ(coupling.getBoundaryGeomType(), 2);

    input::OutputConditionParameters o(2, "probe", 1, PdeType::ThermalTransfer, SolutionQuantity::Temperature);
    fem::NodeOutputCondition nodes(o);
    fem::OutputCondition elements(o);
    EXPECT_EQ(nodes.getBoundaryGeomType(), 2);
    EXPECT_EQ(elements.getIdentifier(), "probe");
    EXPECT_EQ(elements.getPdeType(), 2);
    EXPECT_EQ(elements.getSolutionQuantity(), 2);
    // Entities come out by node index, without repeats, whatever their addresses.
    fem::Node a(0, 0, 0, 0), b(2, 0, 0, 0), c(1, 0, 0, 0), outside(3, 0, 0, 0);
    // The indices are a = 0, c = 1 and b = 2, so the order differs from both the declaration and
    // the call, and the repeated b is dropped.
    nodes.setEntities({&b, &a, &c, &b});
    EXPECT_EQ(nodes.getEntities(), (std::vector<fem::Node*>{&a, &c, &b}));
    EXPECT_TRUE(nodes.contains(&c));
    EXPECT_FALSE(nodes.contains(&outside));

    // Elements are ordered by their node indices in turn: ac is (0, 1), ab is (0, 2) and cb is (1,
    // 2).
    fem::EleLine2 ab(2, {&a, &b}), ac(2, {&a, &c}), cb(2, {&c, &b});
    elements.setEntities({&cb, &ab, &ac, &cb});
    EXPECT_EQ(elements.getEntities(), (std::vector<fem::Element*>{&ac, &ab, &cb}));
    EXPECT_TRUE(elements.contains(&ab));
    // Joins the same nodes as ab but the other way round. It is another element that was never
    // bound, so it must not count as contained.
    fem::EleLine2 ba(2, {&b, &a});
    EXPECT_FALSE(elements.contains(&ba));
}

} // namespace
