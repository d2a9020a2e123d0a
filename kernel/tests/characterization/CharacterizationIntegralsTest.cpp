/*
 * Checks the assembler's element integrals against values worked out by hand on small sheets. A
 * test builds a sheet, numbers its unknowns with setUp, writes a nodal potential and lets the
 * assembler fill a vector with one mean value per element, or two components for the flux.
 * integrateTotal and integratePerSubdomain then weight those means with the element areas.
 * Conditions must be in place before setUp, and potentials can only be written after it, because
 * setUp creates the solution vectors' layout.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>

#include "../support/MessageOf.h"
#include "CharacterizationFixture.h"
#include "characterization/CharacterizationElLocalAssembler.h"
#include "fem/ConditionMap.h"
#include "fem/Vocabulary.h"
#include "fem/physics/MaterialCondition.h"

namespace {

using namespace chartest;
using characterization::CharacterizationElLocalAssembler;

constexpr double a = 3.0; // V/m along x

// The coupling and time parameters are copied here, so later changes to s.parameters do not reach
// the assembler. The laws stay owned by s, which must therefore outlive it, and they exist only
// once setUp has run.
std::shared_ptr<CharacterizationElLocalAssembler> assembler(SolvedSheets& s, fem::BlockData block,
                                                            unsigned solverBlock = 0)
{
    return std::make_shared<CharacterizationElLocalAssembler>(
        solverBlock, block, s.discretization.getSolutionMap(),
        std::make_shared<const input::CouplingParameters>(s.parameters.couplingElectric),
        std::make_shared<const input::TimeIntegrationParameters>(s.parameters.timeIntegration), s.laws.get());
}

const fem::BlockData topPotential{MeshIdentifier::TopElectrode, PdeType::ElectricTransfer, SolutionQuantity::Potential};
const fem::BlockData bottomPotential{MeshIdentifier::BottomElectrode, PdeType::ElectricTransfer,
                                     SolutionQuantity::Potential};

// The caller chooses the length: at least one entry per element, or two for the flux, as the
// assembler refuses a shorter vector instead of growing it.
std::shared_ptr<Eigen::VectorXd> zeros(Eigen::Index n)
{
    return std::make_shared<Eigen::VectorXd>(Eigen::VectorXd::Zero(n));
}

// Copies the electrode parameters at the time of the call, with the sheet resistance of 2 ohm that
// the fixture sets for the top sheet.
std::shared_ptr<const input::ElectrodeParameters> top(const SolvedSheets& s)
{
    return std::make_shared<const input::ElectrodeParameters>(s.parameters.topElectrode);
}

// u = a x on a 2 x 1 sheet (R = 2 ohm): j = (-a/R, 0) and |grad u|^2 / R = a^2/R in every element.
TEST(CharacterizationIntegrals, LinearPotentialGivesSheetCurrentAndDissipation)
{
    SolvedSheets s(0, rectangle(MeshIdentifier::TopElectrode, 4, 3, 2.0, 1.0));
    s.setUp();
    s.setPotential(MeshIdentifier::TopElectrode, [](double x, double) { return a * x; });
    auto la = assembler(s, topPotential);
    const auto& elements = s.discretization.getMesh(MeshIdentifier::TopElectrode)->getElements();
    const auto& conditions = *s.discretization.getConditionMap();

    // 4 x 3 cells of two triangles make 24 elements. Element i keeps its x component at 2i and its
    // y component at 2i + 1.
    auto flux = zeros(2 * 24);
    la->computeFluxCurrentValues(top(s), conditions, flux, elements);
    auto dissipation = zeros(24);
    la->computeDissipationValues(top(s), conditions, dissipation, elements);
    for (Eigen::Index i = 0; i < 24; ++i) {
        // With a = 3 and R = 2 the current is -1.5 in x, against the gradient, and the dissipation
        // is 9 / 2 = 4.5 per unit area.
        EXPECT_NEAR((*flux)[2 * i], -a / 2.0, 1e-12);
        EXPECT_NEAR((*flux)[2 * i + 1], 0.0, 1e-12);
        EXPECT_NEAR((*dissipation)[i], a * a / 2.0, 1e-12);
    }
    // The vector holds densities, so the total is 4.5 times the sheet area of 2, which is 9.
    EXPECT_NEAR(la->integrateTotal(dissipation, elements), a * a / 2.0 * 2.0, 1e-12);
    // The leftover entry must vanish: the map is rebuilt, not added to, so a caller can reuse it
    // between steps.
    std::unordered_map<std::string, double> perSubdomain{{"stale", 1.0}};
    la->integratePerSubdomain(dissipation, conditions, elements, perSubdomain);
    ASSERT_EQ(perSubdomain.size(), 1u);
    // The whole sheet belongs to one subdomain, so its share equals the total of 9.
    EXPECT_NEAR(perSubdomain.at("electrode"), a * a, 1e-12);
}

// Ohm stack J = 0.5 (u_top - 0) under u = a x: element means are exact at degree 4.
TEST(CharacterizationIntegrals, GaussPointQuantitiesAgainstAnalyticIntegrals)
{
    // Conductance 0.5 and efficiency 0.25; the efficiency enters only the luminance below.
    auto sub = ohmSubdomain("electrode", 0.5, 0.25);
    SolvedSheets s(0, rectangle(MeshIdentifier::TopElectrode, 4, 3, 2.0, 1.0), nullptr, {sub});
    s.setUp();
    s.setPotential(MeshIdentifier::TopElectrode, [](double x, double) { return a * x; });
    auto la = assembler(s, topPotential);
    const auto& elements = s.discretization.getMesh(MeshIdentifier::TopElectrode)->getElements();
    const auto& conditions = *s.discretization.getConditionMap();

    auto current = zeros(24);
    la->computeSourceCurrentValues(current, conditions, elements);
    for (std::size_t i = 0; i < elements.size(); ++i) {
        // The mean of a linear function over a triangle is its value at the centroid. Nodes at x =
        // 0, 0.5 and 0.5 give xc = 1/3 and a mean current of 0.5 * 3 / 3 = 0.5.
        double xc = 0.0;
        for (const fem::Node* n : elements[i]->getNodes())
            xc += n->getX() / 3.0;
        EXPECT_NEAR((*current)[static_cast<Eigen::Index>(i)], 0.5 * a * xc, 1e-12);
    }
    // Integrals of x and x^2 over [0, 2] x [0, 1]: 2 and 8/3.
    EXPECT_NEAR(la->integrateTotal(current, elements), 0.5 * a * 2.0, 1e-12);
    auto power = zeros(24);
    la->computeSourcePowerValues(power, conditions, elements);
    // Power is current times voltage, 0.5 * (a x)^2. It is quadratic in x, so one point per
    // element would not integrate it exactly; the total is 0.5 * 9 * 8 / 3 = 12.
    EXPECT_NEAR(la->integrateTotal(power, elements), 0.5 * a * a * 8.0 / 3.0, 1e-12);
    auto luminance = zeros(24);
    la->computeLuminanceValues(luminance, conditions, elements);
    // Luminance is the source current scaled by the efficiency: 0.25 * 3 = 0.75.
    EXPECT_NEAR(la->integrateTotal(luminance, elements), 0.25 * 0.5 * a * 2.0, 1e-12);
}

// Quads whose inner nodes are moved off the grid are not affine: one Jacobian per element would
// be wrong. Under u = a x + b y the sheet current and |grad u|^2 / R are exact anyway, and the
// Ohm current 0.5 u integrates to 0.5 (a * 2 + b * 1) over [0, 2] x [0, 1].
TEST(CharacterizationIntegrals, DistortedQuadsAgainstHandValues)
{
    constexpr double b = -1.5;
    auto mesh = std::make_shared<fem::Mesh>("top", MeshIdentifier::TopElectrode);
    // Only the nodes (1, 1) and (2, 1) move, to about (0.817, 0.6) and (1.633, 0.7). The boundary
    // nodes stay, so the sheet keeps its area of 2 and the integrals over the rectangle still
    // hold.
    gridtest::addGridNodes(*mesh, 3, 2, [](int i, int j) {
        const bool inner = i > 0 && i < 3 && j > 0 && j < 2;
        return std::pair{2.0 * i / 3 + (inner ? 0.15 * i : 0.0), 0.5 * j + (inner ? 0.1 * i : 0.0)};
    });
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 3; ++i)
            gridtest::addGridQuad(*mesh, 3, i, j);
    SolvedSheets s(0, mesh);
    s.setUp();
    s.setPotential(MeshIdentifier::TopElectrode, [](double x, double y) { return a * x + b * y; });
    auto la = assembler(s, topPotential);
    const auto& elements = s.discretization.getMesh(MeshIdentifier::TopElectrode)->getElements();
    const auto& conditions = *s.discretization.getConditionMap();

    auto flux = zeros(2 * 6);
    la->computeFluxCurrentValues(top(s), conditions, flux, elements);
    auto dissipation = zeros(6);
    la->computeDissipationValues(top(s), conditions, dissipation, elements);
    auto current = zeros(6);
    la->computeSourceCurrentValues(current, conditions, elements);
    for (Eigen::Index i = 0; i < 6; ++i) {
        // A linear potential is reproduced exactly on distorted quads, so each element has the
        // same current, (-1.5, 0.75).
        EXPECT_NEAR((*flux)[2 * i], -a / 2.0, 1e-12) << i;
        EXPECT_NEAR((*flux)[2 * i + 1], -b / 2.0, 1e-12) << i;
        // The 3x3 square rule holds its points and weights to ten digits.
        EXPECT_NEAR((*dissipation)[i], (a * a + b * b) / 2.0, 1e-9) << i;
    }
    // (9 + 2.25) / 2 = 5.625 per unit area gives 11.25 in total, and the current sums to 0.5 * (6
    // - 1.5) = 2.25. The tolerances are wider than for triangles because of the rounded quadrature
    // constants.
    EXPECT_NEAR(la->integrateTotal(dissipation, elements), (a * a + b * b) / 2.0 * 2.0, 1e-8);
    EXPECT_NEAR(la->integrateTotal(current, elements), 0.5 * (a * 2.0 + b * 1.0), 1e-8);
}

TEST(CharacterizationIntegrals, KahanTotalKeepsSmallContributions)
{
    // 1001 triangles of area 0.5: one contribution of 1e16, then a thousand of 1.
    auto mesh = rectangle(MeshIdentifier::TopElectrode, 1001, 1, 1001.0, 1.0, false);
    // The grid has two triangles per cell, 2002 in all; the list is cut to the first 1001.
    mesh->getElements().resize(1001);
    SolvedSheets s(0, mesh);
    // setUp is not called, so the laws are still null. That is enough here, because integrateTotal
    // works from the values and the element areas alone.
    auto la = assembler(s, topPotential);
    auto values = std::make_shared<Eigen::VectorXd>(Eigen::VectorXd::Constant(1001, 2.0));
    (*values)[0] = 2e16;
    // Doubles near 1e16 are 2 apart, so 1e16 + 1000 is representable and the compensated sum can
    // be compared exactly.
    EXPECT_EQ(la->integrateTotal(values, mesh->getElements()), 1e16 + 1e3);
    double plain = 0.0;
    for (const auto& e : mesh->getElements())
        plain += e->computeMeasure() * (e == mesh->getElements().front() ? 2e16 : 2.0);
    // Adding 1 to 1e16 lands halfway between two doubles and rounds back to 1e16, so a plain sum
    // loses each of the thousand small terms.
    EXPECT_EQ(plain, 1e16); // what the compensation is for
}

// A metal grid of 500 mohm on the left half: R = 0.5 ohm there, its own laws and subdomain.
TEST(CharacterizationIntegrals, MetalGridResistanceInItsUnitAndItsSubdomain)
{
    // Two cells of 1 x 1 give four triangles, the first two in the left cell. Both subdomain names
    // need a coupling entry, since the grid elements look up their law under "grid" instead of
    // "electrode".
    SolvedSheets s(0, rectangle(MeshIdentifier::TopElectrode, 2, 1, 2.0, 1.0), nullptr,
                   {ohmSubdomain("electrode", 0.5), ohmSubdomain("grid", 0.5)});
    auto& elements = s.discretization.getMesh(MeshIdentifier::TopElectrode)->getElements();
    input::MaterialConditionParameters p(static_cast<int>(input::MaterialConditionType::MetalGridSurface), "grid", 1,
                                         PdeType::ElectricTransfer, SolutionQuantity::Potential);
    p.rSquare = 500.0;
    p.rSquareUnit = "mohm";
    auto grid = std::make_shared<fem::MaterialCondition>(p);
    grid->setEntities({elements[0].get(), elements[1].get()});
    // Added before setUp, as the fixture asks for conditions to be in place when the unknowns are
    // numbered.
    s.discretization.getConditionMap()->getMaterialConditionList().push_back(grid);
    s.setUp();
    s.setPotential(MeshIdentifier::TopElectrode, [](double x, double) { return a * x; });
    auto la = assembler(s, topPotential);
    const auto& conditions = *s.discretization.getConditionMap();

    auto flux = zeros(8);
    la->computeFluxCurrentValues(top(s), conditions, flux, elements);
    // Entry 0 is the x component of element 0, under the grid: -3 / 0.5 = -6. Entry 4 is that of
    // element 2, on the bare sheet: -3 / 2 = -1.5.
    EXPECT_NEAR((*flux)[0], -a / 0.5, 1e-12);
    EXPECT_NEAR((*flux)[4], -a / 2.0, 1e-12);
    auto dissipation = zeros(4);
    la->computeDissipationValues(top(s), conditions, dissipation, elements);
    std::unordered_map<std::string, double> perSubdomain;
    la->integratePerSubdomain(dissipation, conditions, elements, perSubdomain);
    // Each half has area 1, so the shares equal the densities: 9 / 0.5 = 18 for the grid and 9 / 2
    // = 4.5 for the rest.
    EXPECT_NEAR(perSubdomain.at("grid"), a * a / 0.5, 1e-12);
    EXPECT_NEAR(perSubdomain.at("electrode"), a * a / 2.0, 1e-12);

    grid->setEntities({elements[0].get()});
    p.rSquareUnit = "furlong";
    // A new condition is needed because the existing one was built from p before the unit changed.
    // The assembler needs no rebuild, as the condition map is passed to each call.
    s.discretization.getConditionMap()->getMaterialConditionList().back() = std::make_shared<fem::MaterialCondition>(p);
    s.discretization.getConditionMap()->getMaterialConditionList().back()->setEntities({elements[0].get()});
    // The unit is rejected when the resistance is used, not when the condition is constructed.
    // Only the start of the message is compared, as the list of accepted units follows it.
    EXPECT_EQ(messageOf<std::invalid_argument>([&] {
                  la->computeDissipationValues(top(s), conditions, dissipation, elements);
              }).rfind("invalid unit, can use: { ", 0),
              0u);
}

// The four nodal unknowns by coupling method: no bottom sheet in 0 and 3, temperatures only
// from 3 on, and with one sheet the bottom temperature is the top one.
TEST(CharacterizationIntegrals, NodalUnknownsByCouplingMethod)
{
    struct Case {
        int method;
        // In the order top potential, bottom potential, top temperature, bottom temperature. An
        // unknown that the method lacks is 0.
        std::array<double, 4> expected;
    };
    for (const Case& c : {Case{0, {1.0, 0.0, 0.0, 0.0}}, Case{2, {1.0, -2.0, 0.0, 0.0}},
                          Case{3, {1.0, 0.0, 300.0, 300.0}}, Case{6, {1.0, -2.0, 300.0, 310.0}}}) {
        const bool both = c.method != 0 && c.method != 3;
        SolvedSheets s(c.method, rectangle(MeshIdentifier::TopElectrode, 1, 1, 1.0, 1.0),
                       both ? rectangle(MeshIdentifier::BottomElectrode, 1, 1, 1.0, 1.0) : nullptr);
        s.setUp();
        s.setPotential(MeshIdentifier::TopElectrode, [](double, double) { return 1.0; });
        if (both)
            s.setPotential(MeshIdentifier::BottomElectrode, [](double, double) { return -2.0; });
        // Below method 3 there are no temperature blocks to fill; setField would skip them without
        // an error.
        if (c.method >= 3) {
            s.setField(MeshIdentifier::TopElectrode, PdeType::ThermalTransfer, SolutionQuantity::Temperature,
                       [](double, double) { return 300.0; });
            if (both)
                s.setField(MeshIdentifier::BottomElectrode, PdeType::ThermalTransfer, SolutionQuantity::Temperature,
                           [](double, double) { return 310.0; });
        }
        auto la = assembler(s, topPotential);
        // The fields are constant over each sheet, so the choice of node does not matter; its
        // potential index is what getNodalUnknowns takes.
        const auto& node = *s.discretization.getMesh(MeshIdentifier::TopElectrode)->getNodes()[2];
        const auto k =
            static_cast<unsigned>(node.getDofIndices(PdeType::ElectricTransfer, SolutionQuantity::Potential)[0]);
        EXPECT_EQ(la->getNodalUnknowns(k), c.expected) << "method " << c.method;
    }
}

// Both sheets integrate the stack current as seen from the top, with V = top - bottom.
TEST(CharacterizationIntegrals, BottomBlockReportsTheTopSign)
{
    SolvedSheets s(2, rectangle(MeshIdentifier::TopElectrode, 2, 2, 1.0, 1.0),
                   rectangle(MeshIdentifier::BottomElectrode, 2, 2, 1.0, 1.0));
    s.setUp();
    // With the bottom at -x the voltage is 1 + 2x + y, at least 1 on the unit square, so the
    // expected current has one sign throughout.
    s.setPotential(MeshIdentifier::TopElectrode, [](double x, double y) { return 1.0 + x + y; });
    s.setPotential(MeshIdentifier::BottomElectrode, [](double x, double) { return -x; });
    const auto& conditions = *s.discretization.getConditionMap();
    auto topValues = zeros(8);
    auto bottomValues = zeros(8);
    assembler(s, topPotential)
        ->computeSourceCurrentValues(topValues, conditions,
                                     s.discretization.getMesh(MeshIdentifier::TopElectrode)->getElements());
    assembler(s, bottomPotential)
        ->computeSourceCurrentValues(bottomValues, conditions,
                                     s.discretization.getMesh(MeshIdentifier::BottomElectrode)->getElements());
    // Both sheets use the same grid, so element i of one lies over element i of the other and the
    // vectors can be compared entry by entry.
    EXPECT_TRUE(topValues->isApprox(*bottomValues, 1e-14));
    // Equality alone would also hold if both sheets reported the opposite sign.
    EXPECT_GT(topValues->minCoeff(), 0.0);
}

// An element-stored stiffness matrix is used as it is: the exact P1 matrix gives the same
// dissipation as the integration, a doubled one twice the value.
TEST(CharacterizationIntegrals, StoredStiffnessMatrixIsReused)
{
    SolvedSheets s(0, rectangle(MeshIdentifier::TopElectrode, 3, 2, 1.5, 1.0));
    s.setUp();
    s.setPotential(MeshIdentifier::TopElectrode, [](double x, double y) { return x * x - 2.0 * y + x * y; });
    auto la = assembler(s, topPotential);
    auto& elements = s.discretization.getMesh(MeshIdentifier::TopElectrode)->getElements();
    const auto& conditions = *s.discretization.getConditionMap();
    // This reference must be computed before matrices are stored on the elements, since afterwards
    // the integration is bypassed.
    auto integrated = zeros(12);
    la->computeDissipationValues(top(s), conditions, integrated, elements);

    // Column i of b is the gradient of shape function i times twice the area, so the integral of
    // the gradient products is b^T b / (4 area). For the corners (0,0), (1,0), (0,1) the area is
    // 0.5, the first column is (-1, -1) and the first diagonal entry is 2 / 2 = 1. The sheet
    // resistance is not included; the assembler applies it.
    auto p1Stiffness = [](const fem::Element& e) {
        Eigen::Matrix<double, 2, 3> x;
        for (int i = 0; i < 3; ++i)
            x.col(i) << e.getNodes()[i]->getX(), e.getNodes()[i]->getY();
        const double area =
            0.5 * ((x(0, 1) - x(0, 0)) * (x(1, 2) - x(1, 0)) - (x(0, 2) - x(0, 0)) * (x(1, 1) - x(1, 0)));
        Eigen::Matrix<double, 2, 3> b;
        for (int i = 0; i < 3; ++i) {
            const int j = (i + 1) % 3, k = (i + 2) % 3;
            b.col(i) << x(1, j) - x(1, k), x(0, k) - x(0, j);
        }
        return Eigen::MatrixXd(b.transpose() * b / (4.0 * area));
    };
    // Factor 1 would also pass if the assembler ignored the stored matrix and integrated again;
    // only the doubled one shows that it is used.
    for (double factor : {1.0, 2.0}) {
        for (auto& e : elements)
            e->setCachedStiffnessMatrix(std::make_unique<Eigen::MatrixXd>(factor * p1Stiffness(*e)));
        auto cached = zeros(12);
        la->computeDissipationValues(top(s), conditions, cached, elements);
        EXPECT_TRUE(cached->isApprox(factor * *integrated, 1e-12)) << factor;
    }
}

TEST(CharacterizationIntegrals, FailuresAndEmptyLists)
{
    // The only coupling entry names a subdomain that no element belongs to, so the law lookup for
    // "electrode" fails.
    SolvedSheets s(0, rectangle(MeshIdentifier::TopElectrode, 2, 1, 2.0, 1.0), nullptr,
                   {ohmSubdomain("elsewhere", 1.0)});
    s.setUp();
    auto la = assembler(s, topPotential);
    const auto& elements = s.discretization.getMesh(MeshIdentifier::TopElectrode)->getElements();
    const auto& conditions = *s.discretization.getConditionMap();
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { la->computeSourceCurrentValues(zeros(4), conditions, elements); }),
              "No electric transfer law found for material/subdomain electrode");

    // Results are sized per mesh; a vector too short for the element list is refused, not overrun.
    EXPECT_EQ(
        messageOf<std::out_of_range>([&] { la->computeFluxCurrentValues(top(s), conditions, zeros(7), elements); }),
        "characterisation result of mesh 1 holds 7 local values, 8 are needed");
    EXPECT_THROW(la->integrateTotal(zeros(3), elements), std::out_of_range);

    auto noMaterial = std::make_shared<input::ElectrodeParameters>();
    const characterization::CharacterizationElLocalAssembler::ElementList none;
    // Missing materials are reported even though the element list is empty, so the check does not
    // depend on reaching an element.
    EXPECT_EQ(
        messageOf<std::invalid_argument>([&] { la->computeDissipationValues(noMaterial, conditions, zeros(0), none); }),
        "no electric material parameters available for provided type");
    EXPECT_EQ(la->integrateTotal(zeros(0), none), 0.0);
    std::unordered_map<std::string, double> perSubdomain{{"old", 2.0}};
    // With no elements the map still loses its old entry, so it ends up empty and not stale.
    la->integratePerSubdomain(zeros(0), conditions, none, perSubdomain);
    EXPECT_TRUE(perSubdomain.empty());
}

} // namespace
