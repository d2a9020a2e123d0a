/*
 * Checks how cmd::Modifier writes one swept number into a SimulationParameters record. A
 * ChangeRequest carries a type, a dotted identifier, a target, a list of record names and the
 * value; apply() finds the fields these select and overwrites them in place, or throws.
 * makeParameters() builds the common input, whose record order matters because the checks reach
 * records by index. The tests go from accepted identifiers, through a sweep over the law field
 * tables, to refused requests and their exact messages, and end with integer and geometry values,
 * which need conversion before they are stored.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "cmd/Modifier.h"
#include "input/LawFields.h"
#include "fem/Vocabulary.h"

namespace {

using cmd::ChangeRequest;
using Type = ChangeRequest::Type;
using fem::PdeType;
using fem::SolutionQuantity;
using input::RobinBCFluxType;
using input::RobinBCFunctionType;

const PdeType el = PdeType::ElectricTransfer;
const PdeType th = PdeType::ThermalTransfer;
const SolutionQuantity pot = SolutionQuantity::Potential;
const SolutionQuantity temp = SolutionQuantity::Temperature;

// The quantity alone decides the equation: Potential gives el, anything else gives th. Two
// expression parameters are set up, one named "p" and one with an empty name, so that a sweep with
// a parameter name in its identifier and one without can be told apart.
input::RobinConditionParameters robin(const std::string& id, int mesh, SolutionQuantity q, RobinBCFunctionType type,
                                      RobinBCFluxType flux)
{
    input::RobinConditionParameters r(2, id, mesh, q == pot ? el : th, q);
    r.type = type;
    r.fluxType = flux;
    r.expressionParameters.parameters = {{"p", 0.0, "V"}, {"", 0.0, ""}};
    return r;
}

// Fills one electrode with records that the tests later address by position, for example robin[2]
// for "diode". A new record belongs at the end of its list; inserted earlier it would shift the
// indices in the checks.
void addConditions(input::ElectrodeParameters& e, int mesh)
{
    auto& c = e.mesh.conditionParameters;
    // Both records are called "anode" and differ in equation and quantity. A sweep of Potential
    // must therefore pick index 0 and leave index 1 alone, which a match by name only would not
    // do.
    c.dirichlet.emplace_back(2, "anode", mesh, el, pot);
    c.dirichlet.emplace_back(2, "anode", mesh, th, temp);
    c.neumann.emplace_back(2, "feed", mesh, el, pot);
    c.neumann.back().fluxType = RobinBCFluxType::TotalFlux;
    // Two values to start with, so the Current row can prove that a sweep replaces the whole list
    // by one entry and does not just overwrite the first.
    c.neumann.back().values = {1, 2};
    c.neumann.emplace_back(2, "heat", mesh, th, temp);
    c.neumann.back().fluxType = RobinBCFluxType::FluxPerArea;
    // Function type, flux type and quantity all take part in the matching. "lin" is the one record
    // here with FluxPerLength, which gives its factor the unit S/m and makes it a record that
    // ElStackThickness must refuse.
    c.robin.push_back(robin("lin", mesh, pot, RobinBCFunctionType::Linear, RobinBCFluxType::FluxPerLength));
    c.robin.push_back(robin("thlin", mesh, temp, RobinBCFunctionType::Linear, RobinBCFluxType::FluxPerArea));
    c.robin.push_back(robin("diode", mesh, pot, RobinBCFunctionType::Diode, RobinBCFluxType::FluxPerArea));
    c.robin.push_back(robin("thdiode", mesh, temp, RobinBCFunctionType::Diode, RobinBCFluxType::FluxPerArea));
    c.robin.push_back(robin("expr", mesh, pot, RobinBCFunctionType::Expression, RobinBCFluxType::FluxPerArea));
    c.robin.push_back(robin("threxpr", mesh, temp, RobinBCFunctionType::Expression, RobinBCFluxType::TotalFlux));
    // One name for two materials again, one electric and one thermal. RSquare sweeps have to
    // separate them by equation, as the value of the other one is checked to stay at its default
    // of 1.
    c.material.emplace_back(1, "grid", mesh, el, pot);
    c.material.emplace_back(1, "grid", mesh, th, temp);
    // The electrode's own electric material, separate from the "grid" records of the mesh. A
    // request reaches it through the name "electrode" in its condition list.
    input::ElectricMaterialParameters sheet;
    sheet.materialType = 0;
    e.electricTransfer.addMaterialParameters(sheet);
    e.mesh.predefinedGeometryName = "basicrect";
    // The geometry items are texts in this length unit, while a sweep passes metres. The geometry
    // test depends on the millimetres set here.
    e.mesh.meshLengthUnit = "mm";
    e.mesh.predefinedGeometryParameters = {"x1=10", "x2=5"};
}

// Builds a new record on each call, so a test may change its copy freely. Both electrodes get the
// same condition names, with mesh numbers 1 and 2, which leaves the target as what separates top
// from bottom.
input::SimulationParameters makeParameters()
{
    input::SimulationParameters p;
    addConditions(p.topElectrode, 1);
    addConditions(p.bottomElectrode, 2);
    input::CouplingParameters::SubdomainCouplingParameters s;
    s.subdomainName = "electrode";
    // Reuses the one record s and pushes a copy of it per call, so the name, both laws and the
    // expression parameters are set anew before each push. The order of the calls gives the index
    // that law() takes: ohm 0, mg 1, diode 2, expr 3.
    auto add = [&](input::ElectricCouplingLaw law, input::ThermalCouplingLaw thermal, const std::string& name) {
        s.electricCouplingLaw = law;
        s.thermalCouplingLaw = thermal;
        s.subdomainName = name;
        s.mathExprParameters.parameters = {{"k", 0.0, ""}};
        p.couplingElectric.subdomainCouplingParameters.push_back(s);
    };
    // The electric and thermal laws together decide which identifier groups a subdomain accepts.
    // With thermal law None, "ohm" refuses JouleHeating; "mg" accepts it but refuses
    // ThermalToElectricCoupling, which "diode" accepts.
    add(input::ElectricCouplingLaw::Ohm, input::ThermalCouplingLaw::None, "ohm");
    add(input::ElectricCouplingLaw::MottGurney, input::ThermalCouplingLaw::JouleHeatingOnlyOled, "mg");
    add(input::ElectricCouplingLaw::DiodeModel, input::ThermalCouplingLaw::FullElectrothermalCouplingOpv, "diode");
    add(input::ElectricCouplingLaw::MathExpression, input::ThermalCouplingLaw::None, "expr");
    return p;
}

const auto& top(const input::SimulationParameters& p) { return p.topElectrode.mesh.conditionParameters; }
const auto& bottom(const input::SimulationParameters& p) { return p.bottomElectrode.mesh.conditionParameters; }
// The index follows the order of the add() calls in makeParameters() and is not checked against
// the list's size.
const auto& law(const input::SimulationParameters& p, int i)
{
    return p.couplingElectric.subdomainCouplingParameters[i];
}

// One accepted request together with the predicate that recognises its effect. The predicate looks
// at the changed field and in several rows also at neighbours that must keep their old value.
struct Row {
    Type type;
    std::string identifier;
    std::string target;
    std::vector<std::string> conditions;
    std::function<bool(const input::SimulationParameters&)> changed;
};

TEST(Modifier, Vocabulary)
{
    // A power of two, so it is exact in binary and the predicates can compare with ==. It also
    // differs from the fixture values 0, 1 and 2, so a field that was not written cannot pass for
    // a changed one.
    const double v = 0.125;
    // The lambdas capture v by reference, so v has to be declared before the rows and outlive
    // them.
    const std::vector<Row> rows = {
        {Type::Condition,
         "Condition.Dirichlet.Potential",
         "both",
         {"anode"},
         [&](const auto& p) {
             // Target "both" writes the two electrodes in one call. The last term guards the
             // temperature record of the same name.
             return top(p).dirichlet[0].value == v && top(p).dirichlet[0].unit == "V" &&
                    bottom(p).dirichlet[0].value == v && top(p).dirichlet[1].value == 0.0;
         }},
        {Type::Condition,
         "Condition.Dirichlet.Temperature",
         "bottom",
         {"anode"},
         [&](const auto& p) {
             // The mirror case: with target "bottom" the top record stays at 0, and so does the
             // bottom potential record that shares the name.
             return bottom(p).dirichlet[1].value == v && bottom(p).dirichlet[1].unit == "K" &&
                    top(p).dirichlet[1].value == 0.0 && bottom(p).dirichlet[0].value == 0.0;
         }},
        {Type::Condition,
         "Condition.Neumann.Current",
         "top",
         {"feed"},
         [&](const auto& p) {
             // The list {1, 2} has become {0.125}. The unit is written along with the value and
             // fits the record's flux type: TotalFlux gives amperes here.
             return top(p).neumann[0].values == std::vector<double>{v} && top(p).neumann[0].unit == "A";
         }},
        {Type::Condition,
         "Condition.Neumann.ThermalFlux",
         "top",
         {"heat"},
         [&](const auto& p) {
             // The flux type is FluxPerArea on this record, hence watts per square metre where the
             // TotalFlux record above gets a plain ampere.
             return top(p).neumann[1].values == std::vector<double>{v} && top(p).neumann[1].unit == "W/m^2";
         }},
        {Type::Condition,
         "Condition.Robin.ElLinearFunctionA",
         "top",
         {"lin"},
         [&](const auto& p) {
             // The unit of a depends on the flux type; for FluxPerLength it is S/m. The thermal
             // row further down uses a FluxPerArea record and expects W/(m^2*K).
             return top(p).robin[0].linearParameters.a == v && top(p).robin[0].linearParameters.aUnit == "S/m";
         }},
        {Type::Condition,
         "Condition.Robin.ElLinearFunctionB",
         "top",
         {"lin"},
         [&](const auto& p) {
             return top(p).robin[0].linearParameters.b == v && top(p).robin[0].linearParameters.bUnit == "V";
         }},
        {Type::Condition,
         "Condition.Robin.ThLinearFunctionA",
         "top",
         {"thlin"},
         [&](const auto& p) { return top(p).robin[1].linearParameters.aUnit == "W/(m^2*K)"; }},
        {Type::Condition,
         "Condition.Robin.ThLinearFunctionB",
         "top",
         {"thlin"},
         [&](const auto& p) {
             return top(p).robin[1].linearParameters.b == v && top(p).robin[1].linearParameters.bUnit == "K";
         }},
        {Type::Condition,
         "Condition.Robin.ThStackThickness",
         "top",
         {"thlin"},
         [&](const auto& p) { return top(p).robin[1].stackThickness.getValueSI() == v; }},
        {Type::Condition,
         "Condition.Robin.ElStackThickness",
         "top",
         {"diode"},
         [&](const auto& p) { return top(p).robin[2].stackThickness.getValueSI() == v; }},
        {Type::Condition,
         "Condition.Robin.ElDiodeModelIdealityFactor",
         "top",
         {"diode"},
         [&](const auto& p) { return top(p).robin[2].diodeModelParameters.idealityFactor == v; }},
        {Type::Condition,
         "Condition.Robin.ElDiodeModelDarkSaturationCurrent",
         "top",
         {"diode"},
         [&](const auto& p) { return top(p).robin[2].diodeModelParameters.darkSaturationCurrent.getValueSI() == v; }},
        {Type::Condition,
         "Condition.Robin.ElDiodeModelShortCircuitCurrent",
         "top",
         {"diode"},
         [&](const auto& p) { return top(p).robin[2].diodeModelParameters.shortCircuitCurrent.getValueSI() == v; }},
        {Type::Condition,
         "Condition.Robin.ElDiodeModelParallelConductivity",
         "top",
         {"diode"},
         [&](const auto& p) { return top(p).robin[2].diodeModelParameters.parallelConductivity.getValueSI() == v; }},
        {Type::Condition,
         "Condition.Robin.ThDiodeModelTemperature",
         "top",
         {"thdiode"},
         [&](const auto& p) { return top(p).robin[3].diodeModelParameters.temperature.getValueSI() == v; }},
        {Type::Condition,
         "Condition.Robin.ElExpressionParameter.p",
         "top",
         {"expr"},
         [&](const auto& p) {
             // The fourth piece of the identifier, "p", names the parameter. The unnamed second
             // one must stay at 0.
             return top(p).robin[4].expressionParameters.parameters[0].value == v &&
                    top(p).robin[4].expressionParameters.parameters[1].value == 0.0;
         }},
        // Without a fourth piece only the parameter with the empty name matches.
        {Type::Condition,
         "Condition.Robin.ThExpressionParameter",
         "top",
         {"threxpr"},
         [&](const auto& p) {
             return top(p).robin[5].expressionParameters.parameters[0].value == 0.0 &&
                    top(p).robin[5].expressionParameters.parameters[1].value == v;
         }},
        {Type::Mesh,
         "Mesh.ElementSize",
         "nowhere",
         {},
         [&](const auto& p) {
             // Target "nowhere" is accepted because a mesh sweep does not look at the target: both
             // electrodes change. One element size sets hmin and hmax to the same number.
             return p.topElectrode.mesh.hmin == v && p.topElectrode.mesh.hmax == v && p.bottomElectrode.mesh.hmin == v;
         }},
        {Type::Electrode,
         "Electrode.ElectricTransfer.RSquare",
         "top",
         {"electrode", "grid"},
         [&](const auto& p) {
             const auto& sheet = p.topElectrode.electricTransfer.getMaterialParameters(0).rSquare;
             // One request reaches two places: "electrode" selects the electrode's own material
             // and "grid" the mesh record. The thermal "grid" keeps 1 and the bottom electrode
             // keeps 0, so neither equation nor target leaks.
             return sheet.getValueSI() == v && sheet.getUnit() == "ohm" && top(p).material[0].rSquare == v &&
                    top(p).material[0].rSquareUnit == "ohm" && top(p).material[1].rSquare == 1.0 &&
                    p.bottomElectrode.electricTransfer.getMaterialParameters(0).rSquare.getValueSI() == 0.0;
         }},
        {Type::Electrode,
         "Electrode.ThermalTransfer.RSquare",
         "both",
         {"electrode", "grid"},
         [&](const auto& p) {
             // The thermal counterpart writes rThermal in place of the electric material's
             // rSquare, and it is now the electric "grid" at index 0 that has to keep its 1.
             return p.bottomElectrode.thermalTransfer.rThermal.getValueSI() == v &&
                    bottom(p).material[1].rSquare == v && bottom(p).material[1].rSquareUnit == "K/(W*sq)" &&
                    bottom(p).material[0].rSquare == 1.0;
         }},
        {Type::CouplingElectric,
         "CouplingElectric.Ohm.Conductivity",
         "",
         {"ohm"},
         [&](const auto& p) { return law(p, 0).ohmParameters.conductivity.getValueSI() == v; }},
        {Type::CouplingElectric,
         "CouplingElectric.MottGurney.RelativePermittivity",
         "",
         {"mg"},
         [&](const auto& p) { return law(p, 1).mottGurneyParameters.relativePermittivity == v; }},
        {Type::CouplingElectric,
         "CouplingElectric.JouleHeating.OledEfficiency",
         "",
         {"mg"},
         [&](const auto& p) { return law(p, 1).jouleHeatingParameters.oledEfficiency == v; }},
        {Type::CouplingElectric,
         "CouplingElectric.DiodeModel.Temperature",
         "",
         {"diode"},
         [&](const auto& p) { return law(p, 2).diodeModelParameters.temperature.getValueSI() == v; }},
        {Type::CouplingElectric,
         "CouplingElectric.ThermalToElectricCoupling.ActivationEnergy",
         "",
         {"diode"},
         [&](const auto& p) {
             return law(p, 2).thermalToElectricCouplingParameters.activationEnergy.getValueSI() == v;
         }},
        {Type::CouplingElectric,
         "CouplingElectric.MathExpression.k",
         "",
         {"expr"},
         [&](const auto& p) { return law(p, 3).mathExprParameters.parameters[0].value == v; }},
        {Type::CouplingElectric,
         "CouplingElectric.Luminance.CurrentEfficiency",
         "",
         {"ohm", "expr"},
         [&](const auto& p) {
             // Two subdomains with different laws are named in one request and both take the
             // value, so this group is not bound to a single electric law.
             return law(p, 0).currentEfficiency.getValueSI() == v && law(p, 3).currentEfficiency.getValueSI() == v;
         }},
    };
    const cmd::Modifier modifier;
    for (const auto& row : rows) {
        // A new record per row keeps an earlier row's change from satisfying a later predicate.
        auto parameters = makeParameters();
        modifier.apply(parameters, ChangeRequest(row.type, row.identifier, row.target, row.conditions, v));
        EXPECT_TRUE(row.changed(parameters)) << row.identifier;
    }
}

// Every field of every law record's table is swept by its name, and only that field changes.
TEST(Modifier, EveryLawFieldOfTheTablesIsSweepable)
{
    const cmd::Modifier modifier;
    // The subdomain name and the index must denote the same entry of makeParameters(), since the
    // request selects by name and the check reads by position. The lambda passed as record has to
    // return a reference: auto& changed below cannot bind to a temporary.
    const auto sweepAll = [&](const std::string& group, const auto& fields, const std::string& subdomain, int index,
                              auto record) {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            auto parameters = makeParameters();
            // Each field gets its own number, 7.25 for the first, 8.25 for the second and so on.
            // The fraction keeps it away from whole-number defaults, which matters for the
            // inequality check on the other fields.
            const double v = 7.25 + static_cast<double>(i);
            modifier.apply(parameters, ChangeRequest(Type::CouplingElectric,
                                                     "CouplingElectric." + group + "." + fields[i].sweepName(), "",
                                                     {subdomain}, v));
            auto& changed = record(parameters.couplingElectric.subdomainCouplingParameters[index]);
            // Reads back the whole table after a single change. A field holds either a plain
            // number or a quantity with a unit; an unset number accessor means that the unit
            // accessor is the one to call.
            for (std::size_t j = 0; j < fields.size(); ++j) {
                const double value =
                    fields[j].number ? fields[j].number(changed) : fields[j].unit(changed).getValueSI();
                if (j == i)
                    EXPECT_EQ(value, v) << group << "." << fields[j].key;
                else
                    EXPECT_NE(value, v) << group << "." << fields[j].key;
            }
        }
    };
    using S = input::CouplingParameters::SubdomainCouplingParameters;
    sweepAll("Ohm", input::ohmFields(), "ohm", 0, [](S& s) -> auto& { return s.ohmParameters; });
    sweepAll("MottGurney", input::mottGurneyFields(), "mg", 1, [](S& s) -> auto& { return s.mottGurneyParameters; });
    sweepAll("JouleHeating", input::jouleHeatingFields(), "mg", 1,
             [](S& s) -> auto& { return s.jouleHeatingParameters; });
    sweepAll("DiodeModel", input::diodeModelFields(), "diode", 2, [](S& s) -> auto& { return s.diodeModelParameters; });
    sweepAll("ThermalToElectricCoupling", input::thermalToElectricCouplingFields(), "diode", 2,
             [](S& s) -> auto& { return s.thermalToElectricCouplingParameters; });
}

// Turns the outcome into text so that a test can compare the full message. A request that
// unexpectedly succeeds gives "applied", which then shows up in the failed comparison; the
// parameters keep whatever apply() wrote.
std::string failure(input::SimulationParameters& parameters, const ChangeRequest& request)
{
    try {
        cmd::Modifier().apply(parameters, request);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "applied";
}

TEST(Modifier, RequestsThatChangeNothingAreUnknownIdentifiers)
{
    // Near misses of the accepted rows, mostly with one part wrong. An empty condition list
    // selects no record, not all of them. A surplus piece, as in Mesh.ElementSize.x, is refused
    // just like a missing one, as in Condition.Dirichlet.
    const std::vector<ChangeRequest> requests = {
        // No record of that name, on a single target too.
        {Type::Condition, "Condition.Dirichlet.Potential", "top", {"nowhere"}, 1},
        {Type::Condition, "Condition.Dirichlet.Potential", "both", {"nowhere"}, 1},
        {Type::Condition, "Condition.Dirichlet.Potential", "bottom", {}, 1},
        {Type::Electrode, "Electrode.ElectricTransfer.RSquare", "top", {"nowhere"}, 1},
        {Type::Electrode, "Electrode.ElectricTransfer.Mobility", "top", {"electrode"}, 1},
        {Type::CouplingElectric, "CouplingElectric.Ohm.Conductivity", "", {}, 1},
        // A law group that does not fit the subdomain's law.
        {Type::CouplingElectric, "CouplingElectric.DiodeModel.Temperature", "", {"ohm"}, 1},
        {Type::CouplingElectric, "CouplingElectric.JouleHeating.StackThickness", "", {"ohm"}, 1},
        {Type::CouplingElectric, "CouplingElectric.ThermalToElectricCoupling.ActivationEnergy", "", {"mg"}, 1},
        // Robin rows whose function or flux type does not fit.
        {Type::Condition, "Condition.Robin.ElStackThickness", "top", {"lin"}, 1},
        {Type::Condition, "Condition.Robin.ElDiodeModelTemperature", "top", {"lin"}, 1},
        {Type::Condition, "Condition.Robin.ThLinearFunctionA", "top", {"lin"}, 1},
        {Type::Mesh, "Mesh.ElementSize.x", "both", {}, 1},
        {Type::Mesh, "Mesh.Unknown", "both", {}, 1},
        {Type::Condition, "Mesh.ElementSize", "both", {}, 1}, // prefix and type disagree
        {Type::Condition, "Condition.Dirichlet", "both", {"anode"}, 1},
        {Type::Geometry, "Geometry.PredefinedGeometryParameter.x9", "both", {}, 1},
        {Type::Geometry, "Geometry.Other.x2", "both", {}, 1},
    };
    for (const auto& request : requests) {
        auto parameters = makeParameters();
        const std::string fixed = "invalid/unknown identifier '" + request.identifier + "'";
        // If the message has no " - ", find() returns npos and substr() keeps the whole text, so
        // one comparison serves both the short and the extended messages.
        const std::string message = failure(parameters, request);
        // a condition sweep says more after the fixed text
        EXPECT_EQ(message.substr(0, message.find(" - ")), fixed) << request.identifier << " " << request.target;
    }
    auto parameters = makeParameters();
    // The extended message in full: it repeats the names asked for and lists those present on that
    // target, which lets a user spot a misspelt condition.
    EXPECT_EQ(failure(parameters, requests[0]),
              "invalid/unknown identifier 'Condition.Dirichlet.Potential' - no Dirichlet condition named in the "
              "sweep's 'conditions' ('nowhere') on target 'top' has that quantity or row (Dirichlet conditions "
              "there: 'anode')");
}

TEST(Modifier, OtherFailures)
{
    auto parameters = makeParameters();
    // Splitting ".." yields no usable piece, which is reported before any lookup by type.
    EXPECT_EQ(failure(parameters, {Type::Condition, "..", "top", {}, 1}), "empty identifier");
    EXPECT_EQ(failure(parameters, {Type::Condition, "Condition.Dirichlet.Potential", "left", {"anode"}, 1}),
              "Illegal target parameter: left");
    // Targets are matched with their case, so "Top" is as wrong as "left", even though the record
    // "electrode" exists.
    EXPECT_EQ(failure(parameters, {Type::Electrode, "Electrode.ElectricTransfer.RSquare", "Top", {"electrode"}, 1}),
              "Illegal target parameter: Top");
    // The item x2 is still in the list; changing just the geometry name is enough to have the
    // sweep refused, and the message quotes both the parameter and the geometry.
    parameters.topElectrode.mesh.predefinedGeometryName = "custom";
    EXPECT_EQ(failure(parameters, {Type::Geometry, "Geometry.PredefinedGeometryParameter.x2", "both", {}, 1}),
              "Predefined geometry parameter x2 not found for predefined geometry custom");
    // Without a material there is no entry to hold the value, and the request must end in an
    // exception, not in an access to entry 0 of an empty list.
    parameters.bottomElectrode.electricTransfer.materials.clear();
    EXPECT_THROW(cmd::Modifier().apply(
                     parameters, {Type::Electrode, "Electrode.ElectricTransfer.RSquare", "bottom", {"electrode"}, 1}),
                 std::invalid_argument);
}

TEST(Modifier, RefinementIterations)
{
    // The fraction is cut off toward zero, so 2.9 gives 2 and -0.5 gives 0. Both ends of the
    // 32-bit range are still accepted. The smallest one is written as -2147483647 - 1 because
    // 2147483648 does not fit an int before the minus sign applies.
    const struct {
        double value;
        int stored;
    } accepted[] = {{2.9, 2}, {-0.5, 0}, {2147483647.0, 2147483647}, {-2147483648.0, -2147483647 - 1}};
    for (const auto& c : accepted) {
        auto parameters = makeParameters();
        cmd::Modifier().apply(parameters, {Type::Mesh, "Mesh.MeshRefinementIterations", "top", {}, c.value});
        EXPECT_EQ(parameters.topElectrode.mesh.meshRefinementParameters.meshRefinementIterations, c.stored);
        // The request names "top", yet the bottom electrode changes as well: mesh sweeps apply to
        // both.
        EXPECT_EQ(parameters.bottomElectrode.mesh.meshRefinementParameters.meshRefinementIterations, c.stored);
    }
    // Converting a NaN or an out-of-range double to int is undefined in C++, so these must be
    // refused before the conversion. 2147483648 and -2147483649 lie just one step outside the
    // accepted range.
    for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(), 2147483648.0, -2147483649.0, 1e300}) {
        auto parameters = makeParameters();
        EXPECT_THROW(cmd::Modifier().apply(parameters, {Type::Mesh, "Mesh.MeshRefinementIterations", "top", {}, bad}),
                     std::invalid_argument)
            << bad;
        // The refusal comes before the write, so the count still has its default of 0.
        EXPECT_EQ(parameters.topElectrode.mesh.meshRefinementParameters.meshRefinementIterations, 0);
    }
}

TEST(Modifier, PredefinedGeometryParameters)
{
    auto parameters = makeParameters();
    // A length in metres goes back into the geometry's millimetres.
    cmd::Modifier().apply(parameters, {Type::Geometry, "Geometry.PredefinedGeometryParameter.x2", "top", {}, 0.002});
    // 0.002 m is 2 mm, so "x2=5" becomes "x2=2" while x1 keeps its text. As with mesh sweeps,
    // target "top" changes the bottom electrode too.
    EXPECT_EQ(parameters.topElectrode.mesh.predefinedGeometryParameters, (std::vector<std::string>{"x1=10", "x2=2"}));
    EXPECT_EQ(parameters.bottomElectrode.mesh.predefinedGeometryParameters,
              (std::vector<std::string>{"x1=10", "x2=2"}));

    // Called directly, the setter does no length conversion and writes 0.005 as given. Items of
    // the form name=value are replaced, even when the name occurs twice; "a=2=3" with its second
    // equals sign and "a=" with no value are left as they are.
    std::vector<std::string> items = {"a=1", "a=2=3", "b=1", "a=", "a=4"};
    EXPECT_TRUE(cmd::Modifier().setPredefinedGeometryParameter("a", items, 0.005));
    // Seventeen significant digits are enough to read back the same double, at the price of
    // showing that 0.005 is not exact in binary.
    EXPECT_EQ(items,
              (std::vector<std::string>{"a=0.0050000000000000001", "a=2=3", "b=1", "a=", "a=0.0050000000000000001"}));
    // No item is called "c", and the false result is how a caller learns that nothing was
    // replaced.
    EXPECT_FALSE(cmd::Modifier().setPredefinedGeometryParameter("c", items, 1));
    // Values that are not finite have fixed spellings, including the sign of a NaN.
    EXPECT_EQ(cmd::formatWith17Digits(std::numeric_limits<double>::infinity()), "inf");
    EXPECT_EQ(cmd::formatWith17Digits(-std::numeric_limits<double>::infinity()), "-inf");
    EXPECT_EQ(cmd::formatWith17Digits(std::numeric_limits<double>::quiet_NaN()), "nan");
    EXPECT_EQ(cmd::formatWith17Digits(-std::numeric_limits<double>::quiet_NaN()), "-nan");
}

} // namespace
