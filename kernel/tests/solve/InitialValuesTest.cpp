/*
 * Fills a device's start values in each initialisation mode and checks the two solution vectors,
 * keys 1 and 2, node by node. A case builds a small Device, adds Dirichlet conditions or a
 * previous refinement step where it needs them, and then calls initialise(), which numbers the
 * unknowns before it fills them. The conditions have to be in place before that call, because both
 * the range modes and the boundary values read them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>

#include "../support/MessageOf.h"
#include "SolveFixture.h"
#include "fem/DiscretizationLayout.h"
#include "fem/Vocabulary.h"
#include "fem/physics/SolverBlockStructure.h"
#include "solve/InitialValues.h"

namespace {

using fem::MeshIdentifier;
using solvetest::Device;
using solvetest::Law;
using solvetest::Method;
using Mode = core::DofInitializationType;

constexpr auto top = MeshIdentifier::TopElectrode;

using solvetest::initialise;

// Copies the top sheet's part of solution `key` out of solver block 0. The quantity picks the
// equation too: potential is looked up under ElectricTransfer, anything else under
// ThermalTransfer.
Eigen::VectorXd field(Device& device, int key, fem::SolutionQuantity q)
{
    const fem::Dof& dof = *device.discretization.getSolution(key);
    const auto& b = dof.findSolutionQuantityBlock(
        0, top, q == fem::SolutionQuantity::Potential ? fem::PdeType::ElectricTransfer : fem::PdeType::ThermalTransfer,
        q);
    return dof.getSolutionVector()->segment(b.start, b.end - b.start);
}

input::SimulationParameters thermalParameters()
{
    auto p = solvetest::parameters(Method::SingleThermal, Law::Ohm, 1.0, 1.0);
    auto& s = p.couplingElectric.subdomainCouplingParameters[0];
    s.thermalCouplingLaw = input::ThermalCouplingLaw::JouleHeatingOnlyOled;
    s.jouleHeatingParameters.ambientTemperature.setValueSI(300.0);
    return p;
}

// Both modes are offsets from a start value, which is 0 for the potential and the ambient 300 for
// the temperature. Zero mode must hit these values exactly, random_1 must stay within 1 of them.
TEST(InitialValues, ZeroAndRandomModesAroundTheStartValue)
{
    const auto pot = fem::SolutionQuantity::Potential;
    const auto temp = fem::SolutionQuantity::Temperature;
    {
        Device device(thermalParameters(), 3, 2);
        initialise(device, Mode::zero);
        for (int key : {1, 2}) {
            EXPECT_TRUE(field(device, key, pot).isZero(0.0));
            EXPECT_TRUE((field(device, key, temp).array() == 300.0).all());
        }
    }
    {
        Device device(thermalParameters(), 3, 2);
        // A fixed seed repeats the std::rand sequence, so the check below for an offset above 0.1
        // cannot fail by chance.
        std::srand(7);
        initialise(device, Mode::random_1);
        for (int key : {1, 2}) {
            EXPECT_LE(field(device, key, pot).cwiseAbs().maxCoeff(), 1.0);
            EXPECT_LE((field(device, key, temp).array() - 300.0).abs().maxCoeff(), 1.0);
            EXPECT_GT((field(device, key, temp).array() - 300.0).abs().maxCoeff(), 0.1);
        }
        EXPECT_NE(field(device, 1, pot), field(device, 2, pot));
    }
}

TEST(InitialValues, BoundaryRangeModesFollowTheDirichletValues)
{
    auto pot = [](Device& device, int key) { return field(device, key, fem::SolutionQuantity::Potential); };
    // The random range spans at least −1 to 1 and is stretched by larger condition values: 0.8
    // leaves the upper end at 1, 2.0 raises it to 2. The constant is the conditions' common value,
    // or 0 when they differ or there are none; 0.5, 0.8, 0.5 catches a comparison of just the
    // first and last.
    const struct {
        Mode mode;
        std::vector<double> values;
        double lo, hi; // bcrange: lo == hi is the expected constant
    } cases[] = {
        {Mode::random_bcrange, {0.0, 0.8}, -1.0, 1.0}, {Mode::random_bcrange, {0.0, 2.0}, -1.0, 2.0},
        {Mode::bcrange, {0.5, 0.5}, 0.5, 0.5},         {Mode::bcrange, {0.5, 0.8}, 0.0, 0.0},
        {Mode::bcrange, {0.5, 0.8, 0.5}, 0.0, 0.0},    {Mode::bcrange, {}, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.values));
        // The 20 by 10 grid has 231 nodes, enough draws to reach both outer tenths of the range;
        // for −1 to 2 these lie below −0.7 and above 1.7.
        Device device(solvetest::parameters(Method::None, Law::None, 1.0, 1.0), 20, 10);
        // Conditions on no node: only their values count here.
        for (double v : c.values)
            device.dirichlet(top, v, [](const fem::Node&) { return false; });
        std::srand(11);
        initialise(device, c.mode);
        const Eigen::VectorXd second = pot(device, 2);
        EXPECT_GE(second.minCoeff(), c.lo);
        EXPECT_LE(second.maxCoeff(), c.hi);
        if (c.mode == Mode::random_bcrange) {
            // The whole range is reached: the draw is mapped, not shifted first.
            EXPECT_LT(second.minCoeff(), c.lo + 0.1 * (c.hi - c.lo));
            EXPECT_GT(second.maxCoeff(), c.hi - 0.1 * (c.hi - c.lo));
        }
    }
}

TEST(InitialValues, VertexConditionsWinInTheFirstSolutionOnly)
{
    auto p = solvetest::parameters(Method::None, Law::None, 1.0, 1.0);
    Device device(p, 3, 1);
    // Must be replaced before dirichlet() is called, since each condition is given the curve the
    // device holds at that moment.
    device.curve = std::make_shared<fem::StartupCurve>(true, 10);
    auto corner = [](const fem::Node& n) { return n.getIndex() == 0; };
    // Added ahead of the surface condition that also covers node 0, so writing the values in list
    // order would leave 1.0 there.
    device.dirichlet(top, 2.0, corner, fem::BoundaryGeomType::Vertex);
    device.dirichlet(
        top, 1.0, [](const fem::Node&) { return true; }, fem::BoundaryGeomType::Surface);
    initialise(device, Mode::zero);
    const Eigen::VectorXd first = field(device, 1, fem::SolutionQuantity::Potential);
    EXPECT_DOUBLE_EQ(first[0], 2.0 * 0.008162571153159897);
    EXPECT_DOUBLE_EQ(first[1], 1.0 * 0.008162571153159897);
    EXPECT_TRUE(field(device, 2, fem::SolutionQuantity::Potential).isZero(0.0));
}

TEST(InitialValues, LaterRefinementStepsResampleThePreviousSolution)
{
    Device device(solvetest::parameters(Method::FullNewton, Law::Ohm, 1.0, 1.0), 3, 1);
    device.refinement.stepIndex = 1;
    device.refinement.refinementIterations = 1;
    // The previous mesh in mm, holding x (top) and 2x (bottom) in m; the factory has moved its
    // nodes aside for this step's mesh.
    device.parameters.topElectrode.mesh.meshLengthUnit = "mm";
    Eigen::VectorXd a(8), b(8);
    for (const auto& n : device.mesh(top).getNodes()) {
        // Only the coordinates change unit: a node at x = 1 m is stored as 1000, while its value
        // in `a` stays 1.
        device.refinement.previousNodeCoordinates.emplace_back(n->getX() * 1e3, n->getY() * 1e3);
        a[n->getIndex()] = n->getX();
        b[n->getIndex()] = 2 * n->getX();
    }
    device.refinement.blockSolutions = {a, b};
    // The random mode is asked for on purpose: if resampling did not take its place, the vectors
    // would hold noise instead of a and b.
    initialise(device, Mode::random_1);
    for (int key : {1, 2}) {
        const Eigen::VectorXd& s = *device.discretization.getSolution(key)->getSolutionVector();
        EXPECT_TRUE(s.head(8).isApprox(a, 1e-12));
        EXPECT_TRUE(s.tail(8).isApprox(b, 1e-12));
    }
}

} // namespace
