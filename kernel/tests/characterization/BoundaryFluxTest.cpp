#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "CharacterizationFixture.h"
#include "characterization/CharacterizationElLocalAssembler.h"
#include "fem/ConditionMap.h"
#include "fem/Vocabulary.h"
#include "fem/assembly/ElectrodeLocalAssembler.h"
#include "fem/physics/DirichletCondition.h"
#include "fem/physics/NeumannCondition.h"
#include "fem/physics/RobinCondition.h"
#include "fem/physics/laws/ThermTransferLaw.h"

namespace {

using namespace chartest;

constexpr double a = 3.0; // V/m along x
constexpr double R = 2.0; // top sheet, ohm
constexpr double lx = 2.0;
constexpr double ly = 1.5;

using Values = std::unordered_map<std::string, double>;

std::shared_ptr<fem::DirichletCondition> dirichlet(const std::string& id, const fem::Mesh& mesh,
                                                   const std::function<bool(const fem::Node&)>& on,
                                                   fem::BoundaryGeomType type = fem::BoundaryGeomType::Line,
                                                   PdeType pde = PdeType::ElectricTransfer,
                                                   SolutionQuantity q = SolutionQuantity::Potential)
{
    input::DirichletConditionParameters p(static_cast<int>(type), id, 1, pde, q);
    auto c = std::make_shared<fem::DirichletCondition>(p, nullptr);
    std::vector<fem::Node*> nodes;
    for (const auto& n : mesh.getNodes())
        if (on(*n))
            nodes.push_back(n.get());
    c->setEntities(nodes);
    return c;
}

std::vector<fem::Element*> linesWhere(const fem::Mesh& mesh, const std::function<bool(const fem::Element&)>& on)
{
    std::vector<fem::Element*> lines;
    for (const auto& e : mesh.getBoundaryElements())
        if (on(*e))
            lines.push_back(e.get());
    return lines;
}

std::shared_ptr<fem::NeumannCondition> neumann(const std::string& id, double value,
                                               const std::vector<fem::Element*>& lines)
{
    input::NeumannConditionParameters p(static_cast<int>(fem::BoundaryGeomType::Line), id, 1, PdeType::ElectricTransfer,
                                        SolutionQuantity::Potential);
    p.values = {value};
    p.unit = "A/m";
    auto c = std::make_shared<fem::NeumannCondition>(p, nullptr);
    c->setEntities(lines);
    return c;
}

Values fluxes(SolvedSheets& s, fem::BlockData block, std::shared_ptr<units::BaseUnit>* unitOut = nullptr,
              double* totalOut = nullptr)
{
    characterization::CharacterizationElLocalAssembler la(
        0, block, s.discretization.getSolutionMap(),
        std::make_shared<const input::CouplingParameters>(s.parameters.couplingElectric),
        std::make_shared<const input::TimeIntegrationParameters>(s.parameters.timeIntegration), s.laws.get());
    Values values{{"stale", 9.0}};
    std::shared_ptr<units::BaseUnit> unit;
    const double total =
        la.integrateBoundaryFlux(block.meshIdentifier, s.discretization.getMesh(block.meshIdentifier),
                                 std::make_shared<const input::ElectrodeParameters>(s.parameters.topElectrode),
                                 s.discretization.getConditionMap(), values, unit);
    if (unitOut)
        *unitOut = unit;
    if (totalOut)
        *totalOut = total;
    return values;
}

const fem::BlockData electric{MeshIdentifier::TopElectrode, PdeType::ElectricTransfer, SolutionQuantity::Potential};

bool atX(const fem::Node& n, double x) { return std::abs(n.getX() - x) < 1e-12; }

// u = a x without a stack law: a contact books the residual of its nodes, for this linear field
// the (1/R) du/dn of the sides its nodes touch: a / R per length where u rises outward (right
// side), -a / R on the left, none on the bottom. A node shared by two contacts counts for the
// one that sets its value (the later one): "bottom" holds both lower corners, so the right and
// left contacts each miss half a cell side, and "bottom" gets both halves, which cancel.
TEST(BoundaryFlux, DirichletCurrentFromTheResidual)
{
    const double hy = ly / 3.0;
    for (bool lines : {true, false}) {
        SolvedSheets s(0, rectangle(MeshIdentifier::TopElectrode, 4, 3, lx, ly, lines), nullptr,
                       {ohmSubdomain("electrode", 0.0)});
        const fem::Mesh& mesh = *s.discretization.getMesh(MeshIdentifier::TopElectrode);
        auto& list = s.discretization.getConditionMap()->getDirichletConditionList();
        list.push_back(dirichlet("right", mesh, [](const fem::Node& n) { return atX(n, lx); }));
        list.push_back(dirichlet("left", mesh, [](const fem::Node& n) { return atX(n, 0.0); }));
        list.push_back(dirichlet("bottom", mesh, [](const fem::Node& n) { return std::abs(n.getY()) < 1e-12; }));
        list.push_back(dirichlet("corner", mesh, [](const fem::Node& n) { return atX(n, 0.0) && n.getY() == 0.0; }));
        list.push_back(dirichlet(
            "vertex", mesh, [](const fem::Node& n) { return atX(n, lx); }, fem::BoundaryGeomType::Vertex));
        s.setUp();
        s.setPotential(MeshIdentifier::TopElectrode, [](double x, double y) { return a * x + 0.0 * y; });
        std::shared_ptr<units::BaseUnit> unit;
        const Values v = fluxes(s, electric, &unit);
        EXPECT_EQ(v.size(), 3u) << lines;
        EXPECT_NEAR(v.at("right"), a * (ly - hy / 2.0) / R, 1e-12) << lines;
        EXPECT_NEAR(v.at("left"), -a * (ly - hy / 2.0) / R, 1e-12) << lines;
        EXPECT_NEAR(v.at("bottom"), 0.0, 1e-12) << lines;
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->getSIUnit(), "A");
    }
}

// A node held by a surface and a line contact belongs to the line, whatever their input order:
// the line's value is written after the surface's. With u = a x the right edge carries a / R per
// length and the inner column of the surface patch nothing; booked the other way round, the
// patch would take the edge's current and the line none.
TEST(BoundaryFlux, LineContactOwnsTheNodesItSharesWithASurfaceContact)
{
    const double hx = lx / 4.0;
    SolvedSheets s(0, rectangle(MeshIdentifier::TopElectrode, 4, 3, lx, ly), nullptr, {ohmSubdomain("electrode", 0.0)});
    const fem::Mesh& mesh = *s.discretization.getMesh(MeshIdentifier::TopElectrode);
    auto& list = s.discretization.getConditionMap()->getDirichletConditionList();
    list.push_back(dirichlet("right", mesh, [](const fem::Node& n) { return atX(n, lx); }));
    list.push_back(dirichlet(
        "patch", mesh, [&](const fem::Node& n) { return n.getX() > lx - hx - 1e-12; }, fem::BoundaryGeomType::Surface));
    s.setUp();
    s.setPotential(MeshIdentifier::TopElectrode, [](double x, double) { return a * x; });
    double total = 0.0;
    const Values v = fluxes(s, electric, nullptr, &total);
    EXPECT_NEAR(v.at("right"), a * ly / R, 1e-12);
    EXPECT_NEAR(v.at("patch"), 0.0, 1e-12);
    EXPECT_NEAR(total, a * ly / R, 1e-12);
}

// A contact on every node books the whole residual: the stack current under the time scheme's
// weights plus the charging current of the step, C (V - V_prev) / dt. Ohm stack 0.5 u, u = 1 + x
// now and 0.5 x before: integrals 6 and 1.5 of u, so stack currents 3 and 0.75.
TEST(BoundaryFlux, ContactCurrentOverATimeStep)
{
    const double charge = fem::stackCapacitancePerArea() * (6.0 - 1.5);
    struct Case {
        input::TimeIntegrationMode mode;
        double theta;
        double expected;
    };
    for (const Case& c : {Case{input::TimeIntegrationMode::Direct, 1.0, 3.0},
                          Case{input::TimeIntegrationMode::Transient, 1.0, 3.0 + charge / 0.5},
                          Case{input::TimeIntegrationMode::Transient, 0.5, 0.5 * 3.0 + 0.5 * 0.75 + charge / 0.5}}) {
        SolvedSheets s(0, rectangle(MeshIdentifier::TopElectrode, 4, 3, lx, ly));
        s.parameters.timeIntegration.mode = c.mode;
        s.parameters.timeIntegration.oneStepTheta.theta = c.theta;
        const fem::Mesh& mesh = *s.discretization.getMesh(MeshIdentifier::TopElectrode);
        s.discretization.getConditionMap()->getDirichletConditionList().push_back(dirichlet(
            "all", mesh, [](const fem::Node&) { return true; }, fem::BoundaryGeomType::Surface));
        s.setUp();
        s.setPotential(MeshIdentifier::TopElectrode, [](double x, double) { return 1.0 + x; });
        s.setField(
            MeshIdentifier::TopElectrode, PdeType::ElectricTransfer, SolutionQuantity::Potential,
            [](double x, double) { return 0.5 * x; }, true);
        EXPECT_NEAR(fluxes(s, electric).at("all"), c.expected, 1e-12) << c.theta;
    }
}

// What a Neumann or Robin line brings into a contact node is not the contact's: u = a x without a
// stack law, right contact, load on the top side. The corner cell's side (x from 1.5 to 2) brings
// 0.7 * 0.25 (Neumann 0.7 A/m) or 0.5 * integral of N (a x - 1) = 0.5625 (Robin 0.5 (u - 1)).
TEST(BoundaryFlux, LineLoadsAtContactNodesAreNotTheContacts)
{
    for (const bool robin : {false, true}) {
        SolvedSheets s(0, rectangle(MeshIdentifier::TopElectrode, 4, 3, lx, ly), nullptr,
                       {ohmSubdomain("electrode", 0.0)});
        auto& mesh = *s.discretization.getMesh(MeshIdentifier::TopElectrode);
        auto& conditions = *s.discretization.getConditionMap();
        conditions.getDirichletConditionList().push_back(
            dirichlet("right", mesh, [](const fem::Node& n) { return atX(n, lx); }));
        const auto top = linesWhere(
            mesh, [](const fem::Element& e) { return e.getNodes()[0]->getY() == ly && e.getNodes()[1]->getY() == ly; });
        if (robin) {
            input::RobinConditionParameters p(static_cast<int>(fem::BoundaryGeomType::Line), "load", 1,
                                              PdeType::ElectricTransfer, SolutionQuantity::Potential);
            p.linearParameters.a = 0.5;
            p.linearParameters.b = 1.0;
            auto condition = std::make_shared<fem::RobinCondition>(p);
            condition->setEntities(top);
            conditions.getRobinConditionList().push_back(condition);
        } else {
            conditions.getNeumannConditionList().push_back(neumann("load", 0.7, top));
        }
        s.setUp();
        s.setPotential(MeshIdentifier::TopElectrode, [](double x, double) { return a * x; });
        EXPECT_NEAR(fluxes(s, electric).at("right"), a * ly / R - (robin ? 0.5625 : 0.7 * 0.25), 1e-12) << robin;
    }
}

TEST(BoundaryFlux, NeumannPrescribedOrFromTheSolutionOnInternalLines)
{
    // u = a |x - 1| has its kink on the line x = 1, which carries line elements of its own.
    SolvedSheets s(0, rectangle(MeshIdentifier::TopElectrode, 4, 3, lx, ly));
    auto& mesh = *s.discretization.getMesh(MeshIdentifier::TopElectrode);
    std::vector<fem::Element*> internal;
    for (int j = 0; j < 3; ++j) {
        fem::Node* lower = mesh.getNodes()[static_cast<std::size_t>(j * 5 + 2)].get();
        fem::Node* upper = mesh.getNodes()[static_cast<std::size_t>((j + 1) * 5 + 2)].get();
        mesh.getBoundaryElements().push_back(std::make_unique<fem::EleLine2>(2, std::vector<fem::Node*>{lower, upper}));
        internal.push_back(mesh.getBoundaryElements().back().get());
    }
    auto right =
        linesWhere(mesh, [](const fem::Element& e) { return atX(*e.getNodes()[0], lx) && atX(*e.getNodes()[1], lx); });
    auto top = linesWhere(
        mesh, [](const fem::Element& e) { return e.getNodes()[0]->getY() == ly && e.getNodes()[1]->getY() == ly; });
    auto& list = s.discretization.getConditionMap()->getNeumannConditionList();
    list.push_back(neumann("load", 0.7, right));
    list.push_back(neumann("open", 0.0, top));
    list.push_back(neumann("internal", 0.0, internal));
    list.push_back(neumann("twice", 5.0, top));
    list.push_back(neumann("twice", 0.7, right));
    s.setUp();
    s.setPotential(MeshIdentifier::TopElectrode, [](double x, double) { return a * std::abs(x - 1.0); });
    double total = 0.0;
    const Values v = fluxes(s, electric, nullptr, &total);
    // The sheet's net boundary current: every condition's value but the line inside the sheet.
    EXPECT_NEAR(total, 2.0 * 0.7 * ly, 1e-12);
    EXPECT_NEAR(v.at("load"), 0.7 * ly, 1e-12);
    EXPECT_EQ(v.at("open"), 0.0);
    // Both sides draw a / R per length into the line.
    EXPECT_NEAR(v.at("internal"), -2.0 * a * ly / R, 1e-12);
    EXPECT_NEAR(v.at("twice"), 0.7 * ly, 1e-12); // the later condition of an identifier wins
    EXPECT_EQ(v.count("stale"), 0u);
}

// A Robin contact books the flux of the local solution: (u - 1) / 2 per length with u = a x + y
// on the right side, integrated along the side.
TEST(BoundaryFlux, RobinFluxFollowsTheSolutionAlongTheLine)
{
    SolvedSheets s(0, rectangle(MeshIdentifier::TopElectrode, 4, 3, lx, ly));
    const fem::Mesh& mesh = *s.discretization.getMesh(MeshIdentifier::TopElectrode);
    input::RobinConditionParameters p(static_cast<int>(fem::BoundaryGeomType::Line), "cooled", 1,
                                      PdeType::ElectricTransfer, SolutionQuantity::Potential);
    p.linearParameters.a = 0.5;
    p.linearParameters.b = 1.0;
    auto robin = std::make_shared<fem::RobinCondition>(p);
    robin->setEntities(
        linesWhere(mesh, [](const fem::Element& e) { return atX(*e.getNodes()[0], lx) && atX(*e.getNodes()[1], lx); }));
    s.discretization.getConditionMap()->getRobinConditionList().push_back(robin);
    s.setUp();
    s.setPotential(MeshIdentifier::TopElectrode, [](double x, double y) { return a * x + y; });
    const Values v = fluxes(s, electric);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_NEAR(v.at("cooled"), 0.5 * ((a * lx - 1.0) * ly + ly * ly / 2.0), 1e-12);
}

// Temperature T = b x on a single-thermal run: heat through the contact uses rThermal, in W.
TEST(BoundaryFlux, ThermalFluxUsesThermalSheetResistance)
{
    constexpr double b = 5.0;
    SolvedSheets s(3, rectangle(MeshIdentifier::TopElectrode, 2, 2, lx, ly));
    setSheetResistance(s.parameters.topElectrode, R, 0.25);
    const fem::Mesh& mesh = *s.discretization.getMesh(MeshIdentifier::TopElectrode);
    auto& list = s.discretization.getConditionMap()->getDirichletConditionList();
    list.push_back(dirichlet(
        "sink", mesh, [](const fem::Node& n) { return atX(n, lx); }, fem::BoundaryGeomType::Line,
        PdeType::ThermalTransfer, SolutionQuantity::Temperature));
    list.push_back(dirichlet("contact", mesh, [](const fem::Node& n) { return atX(n, lx); }));
    s.setUp();
    s.setField(MeshIdentifier::TopElectrode, PdeType::ThermalTransfer, SolutionQuantity::Temperature,
               [](double x, double) { return 300.0 + b * x; });
    std::shared_ptr<units::BaseUnit> unit;
    const Values v =
        fluxes(s, {MeshIdentifier::TopElectrode, PdeType::ThermalTransfer, SolutionQuantity::Temperature}, &unit);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_NEAR(v.at("sink"), b * ly / 0.25, 1e-10);
    EXPECT_EQ(unit->getSIUnit(), "W");
}

// The heat drawn through a contact on every node of a single-thermal sheet: the stack's heat
// source less the Joule heat of the sheet current, phi = c x with R = 2 (c^2 / 2 per area).
TEST(BoundaryFlux, ThermalContactBalancesStackHeatAndJouleHeat)
{
    constexpr double c = 0.8;
    auto ohm = ohmSubdomain("electrode", 0.5);
    ohm.thermalCouplingLaw = input::ThermalCouplingLaw::JouleHeatingOnlyOpv;
    SolvedSheets s(3, rectangle(MeshIdentifier::TopElectrode, 4, 3, lx, ly), nullptr, {ohm});
    setSheetResistance(s.parameters.topElectrode, R, 0.25);
    const fem::Mesh& mesh = *s.discretization.getMesh(MeshIdentifier::TopElectrode);
    s.discretization.getConditionMap()->getDirichletConditionList().push_back(dirichlet(
        "all", mesh, [](const fem::Node&) { return true; }, fem::BoundaryGeomType::Surface, PdeType::ThermalTransfer,
        SolutionQuantity::Temperature));
    s.setUp();
    const auto phi = [](double x) { return 0.1 + c * x; };
    const auto temperature = [](double x) { return 300.0 + 5.0 * x; };
    s.setPotential(MeshIdentifier::TopElectrode, [&](double x, double) { return phi(x); });
    s.setField(MeshIdentifier::TopElectrode, PdeType::ThermalTransfer, SolutionQuantity::Temperature,
               [&](double x, double) { return temperature(x); });
    // The stack heat by a fine midpoint rule along x (it does not vary along y).
    const fem::ThermTransferLaw& law = *s.laws->getThermTransferLaw("electrode");
    double stack = 0.0;
    constexpr int steps = 20000;
    for (int i = 0; i < steps; ++i) {
        const double x = (i + 0.5) * lx / steps;
        stack += law.evaluateThermalSource(phi(x), 0.0, temperature(x), temperature(x), 1) * lx / steps * ly;
    }
    const double joule = c * c / R * lx * ly;
    const Values v = fluxes(s, {MeshIdentifier::TopElectrode, PdeType::ThermalTransfer, SolutionQuantity::Temperature});
    EXPECT_NE(stack, 0.0);
    EXPECT_NEAR(v.at("all"), stack - joule, 1e-8 * (std::abs(stack) + joule));
}

} // namespace
