/*
 * Solves the electric problem on small rectangular electrode meshes and compares the potentials
 * with closed-form answers: a linear ramp, a transmission line, a diode curve and a harmonic
 * function. A test builds a Device, sets contacts on its edges or nodes, solves, then reads
 * potentials by node index along with the convergence records left in the device. Contacts have to
 * be set before the solve, and the printed text is captured so that its step lines can be checked
 * too. The last group feeds in systems without a usable solution and checks that they end in an
 * error or an abort line, not in a converged result.
 */
#include <gtest/gtest.h>

#include <omp.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "SolveFixture.h"
#include "fem/Vocabulary.h"
#include "fem/assembly/ElectrodeLocalAssembler.h"
#include "fem/assembly/GlobalAssembler.h"
#include "fem/physics/SolverBlockStructure.h"
#include "fem/physics/laws/ElTransferLaw.h"

namespace {

using fem::MeshIdentifier;
using solvetest::Device;
using solvetest::Law;
using solvetest::Method;

constexpr auto top = MeshIdentifier::TopElectrode;
constexpr auto bottom = MeshIdentifier::BottomElectrode;

// Returns what the solver printed, or an empty string when SOLVE_VERBOSE is set, since the text
// then goes straight to the terminal.
std::string solveQuietly(Device& device)
{
    if (std::getenv("SOLVE_VERBOSE")) {
        device.solve();
        return {};
    }
    testing::internal::CaptureStdout();
    device.solve();
    return testing::internal::GetCapturedStdout();
}

TEST(SolvePhysics, SingleSheetBetweenTwoContactsHasTheLinearPotential)
{
    // The mesh is 8 by 3 cells over 2.0 by 0.5, so the contacts at 0.25 and 1.25 give a slope of
    // 1.0 / 2.0 = 0.5 whatever the sheet resistance.
    Device device(solvetest::parameters(Method::None, Law::None, 10.0, 1.0), 8, 3, 2.0, 0.5);
    device.leftEdge(top, 0.25);
    device.rightEdge(top, 1.25);
    const std::string out = solveQuietly(device);
    for (const auto& n : device.mesh(top).getNodes())
        EXPECT_NEAR(device.potential(top, static_cast<std::size_t>(n->getIndex())), 0.25 + 0.5 * n->getX(), 1e-10);
    ASSERT_EQ(device.info.convergenceInfos.size(), 1u);
    EXPECT_TRUE(device.info.convergenceInfos[0].convergenceReached);
    EXPECT_NE(out.find(":: Electric transfer in a single electrode"), std::string::npos);
    // The refinement state carries the one block solution on.
    ASSERT_EQ(device.refinement.blockSolutions.size(), 1u);
    // One unknown per node: (8 + 1) * (3 + 1) = 36.
    EXPECT_EQ(device.refinement.blockSolutions[0].size(), 36);
}

// Both sheets contacted at x = 0 (top at v0, bottom at 0), open at x = L: the voltage between the
// sheets decays as cosh(λ(L − x)) / cosh(λL) with λ² = g (Rt + Rb), and Vt/Rt + Vb/Rb is constant.
void expectTransmissionLine(Device& device, double rt, double rb, double g, double v0, double tolerance)
{
    const double lambda = std::sqrt(g * (rt + rb));
    const double l = device.length;
    double worst = 0.0;
    for (const auto& n : device.mesh(top).getNodes()) {
        const double x = n->getX();
        const double u = v0 * std::cosh(lambda * (l - x)) / std::cosh(lambda * l);
        // Solves vt/rt + vb/rb = v0/rt together with vt - vb = u. At x = 0, u equals v0, which
        // gives vt = v0 and vb = 0, the two contact values. With rt = 10, rb = 2, g = 1, v0 = 0.8
        // and length 1, the open end has u of about 0.05, vt 0.175 and vb 0.125.
        const double vt = (v0 / rt + u / rb) / (1.0 / rt + 1.0 / rb);
        const double vb = vt - u;
        // The index of a top node is used for the bottom sheet as well, so both meshes must number
        // their nodes alike.
        const auto k = static_cast<std::size_t>(n->getIndex());
        worst = std::max({worst, std::abs(device.potential(top, k) - vt), std::abs(device.potential(bottom, k) - vb)});
    }
    // The tolerance is relative to the applied voltage: 2e-4 at 0.8 V allows an error of 1.6e-4 V.
    EXPECT_LT(worst, tolerance * v0);
}

TEST(SolvePhysics, OhmStripMatchesTheTransmissionLineWithFullNewtonAndPicard)
{
    for (Method method : {Method::FullNewton, Method::Piccard}) {
        SCOPED_TRACE(static_cast<int>(method));
        const double rt = 10.0, rb = 2.0;
        auto p = solvetest::parameters(method, Law::Ohm, rt, rb);
        // Only the coupling record's convergence parameters count, also for Picard's sub-solvers.
        for (auto* e : {&p.topElectrode, &p.bottomElectrode}) {
            // Zero iterations and a huge tolerance are useless settings, so a sub-solver that read
            // them would show up in the comparison with the analytic curve.
            e->electricTransfer.convergenceParameters.maxIterations = 0;
            e->electricTransfer.convergenceParameters.tolerance = 1e3;
        }
        Device device(p, 60, 2, 1.0, 0.05);
        device.leftEdge(top, 0.8);
        device.leftEdge(bottom, 0.0);
        const std::string out = solveQuietly(device);
        expectTransmissionLine(device, rt, rb, 1.0, 0.8, 2e-4);
        EXPECT_NE(out.find(method == Method::Piccard ? ":: Piccard step 1 of 30" : ":: Newton step 1 of 30, norm = "),
                  std::string::npos);
        // Picard's inner solves must not add records of their own: either method leaves one
        // convergence record, but a block solution for each of the two electrodes.
        ASSERT_EQ(device.info.convergenceInfos.size(), 1u);
        EXPECT_TRUE(device.info.convergenceInfos[0].convergenceReached);
        EXPECT_EQ(device.refinement.blockSolutions.size(), 2u);
    }
}

TEST(SolvePhysics, OneThreadAndSeveralGiveTheSameSolution)
{
    // The OpenMP thread count outlives the test, so it is remembered here and put back after the
    // loop.
    const int original = omp_get_max_threads();
    std::vector<Eigen::VectorXd> solutions;
    for (int threads : {1, 4}) {
        omp_set_num_threads(threads);
        Device device(solvetest::parameters(Method::FullNewton, Law::DiodeModel, 10.0, 2.0), 20, 4, 0.01, 0.002);
        device.leftEdge(top, 0.7);
        device.rightEdge(bottom, 0.0);
        solveQuietly(device);
        ASSERT_TRUE(device.info.convergenceInfos.at(0).convergenceReached);
        // Copied by value, because the device and its solution vector are gone when the loop body
        // ends.
        solutions.push_back(*device.discretization.getSolution(2)->getSolutionVector());
    }
    omp_set_num_threads(original);
    // A small tolerance instead of equality: floating-point sums depend on the order in which
    // threads add their parts.
    EXPECT_LT((solutions[0] - solutions[1]).cwiseAbs().maxCoeff(), 1e-12);
}

// With a nearly perfect conductor on top and every bottom node held at 0, the diode sees the same
// voltage v everywhere. The total current is then the current density times the area, 1.0 * 0.5,
// and can be compared with the law directly.
TEST(SolvePhysics, DiodeAtUniformVoltageReproducesItsJV)
{
    for (double v : {-0.2, 0.3, 0.6, 0.8}) {
        SCOPED_TRACE(v);
        Device device(solvetest::parameters(Method::FullNewton, Law::DiodeModel, 1e-7, 1.0), 6, 2, 1.0, 0.5);
        device.parameters.couplingElectric.convergenceParameters.tolerance = 1e-7;
        device.leftEdge(top, v);
        device.dirichlet(
            bottom, 0.0, [](const fem::Node&) { return true; }, fem::BoundaryGeomType::Surface);
        solveQuietly(device);
        ASSERT_TRUE(device.info.convergenceInfos.at(0).convergenceReached);
        // The current drawn through the top contact is the residual of its rows without the
        // Dirichlet rows imposed: the transfer current over the area.
        auto matrix = std::make_shared<la::SparseMatrix>();
        auto rhs = std::make_shared<Eigen::VectorXd>();
        const auto structure = fem::makeSolverBlockStructure(0, 2);
        fem::GlobalAssembler assembler(0, *(*structure)[0], device.discretization, device.config, *device.laws);
        // The assembler writes into these two objects, so they are attached before assembling and
        // must outlive it.
        assembler.setSystem(*matrix, *rhs);
        fem::ElLocalAssemblerFactory factory;
        assembler.assemble(device.parameters, factory);
        // At convergence the free top nodes have a residual near zero, so the whole transfer
        // current appears in the rows at x = 0.
        double contact = 0.0;
        for (const auto& n : device.mesh(top).getNodes())
            if (n->getX() < 1e-12)
                contact +=
                    (*rhs)[n->getDofIndices(fem::PdeType::ElectricTransfer, fem::SolutionQuantity::Potential)[0]];
        const double j = device.laws->getElTransferLaw("electrode")->getCurrentDensity(v, 0.0, 1);
        // kT/q at 300 K, about 0.02585 V.
        const double vt = 1.38064852e-23 * 300.0 / 1.60217653e-19;
        // At v = 0.8 the exponent is 0.8 / (1.8 * 0.02585) = 17.19, so the exponential term gives
        // about 29.3 and j is 29.3 - 100 + 0.4 = -70.3. At v = -0.2 it almost vanishes and j is
        // about -100.1.
        EXPECT_NEAR(j, 1e-6 * (std::exp(v / (1.8 * vt)) - 1.0) - 100.0 + 0.5 * v, 1e-9 * std::abs(j));
        // Magnitudes are compared, so the sign convention of the residual does not matter here.
        EXPECT_NEAR(std::abs(contact), std::abs(j) * 0.5, 1e-4 * std::abs(j) * 0.5);
        for (const auto& n : device.mesh(top).getNodes())
            EXPECT_NEAR(device.potential(top, static_cast<std::size_t>(n->getIndex())), v, 1e-5);
    }
}

// u = eˣ sin y is harmonic: a single sheet without transfer, contacted with u's values at every
// boundary node, converges to it at second order in L2.
TEST(SolvePhysics, ManufacturedSolutionConvergesAtSecondOrderInL2)
{
    auto exact = [](double x, double y) { return std::exp(x) * std::sin(y); };
    std::vector<double> errors;
    // The cell size halves from one mesh to the next, which makes log2 of the error ratio the
    // observed order.
    for (int k : {4, 8, 16}) {
        Device device(solvetest::parameters(Method::None, Law::None, 5.0, 1.0), k, k, 1.0, 1.0);
        for (const auto& n : device.mesh(top).getNodes()) {
            const double x = n->getX(), y = n->getY();
            if (x < 1e-12 || y < 1e-12 || x > 1 - 1e-12 || y > 1 - 1e-12) {
                // The predicate compares addresses, so each contact takes exactly one node with
                // its own value. The raw pointer is captured by value because n changes with the
                // loop.
                const fem::Node* self = n.get();
                device.dirichlet(
                    top, exact(x, y), [self](const fem::Node& m) { return &m == self; }, fem::BoundaryGeomType::Vertex);
            }
        }
        solveQuietly(device);
        // Edge-midpoint rule: exact for the quadratic (u_h − I u)² and O(h⁴) for the rest.
        double sum = 0.0;
        for (const auto& e : device.mesh(top).getElements()) {
            const auto& nodes = e->getNodes();
            // Half the cross product of two edge vectors; the absolute value makes it independent
            // of the node orientation.
            const double area =
                0.5 * std::abs((nodes[1]->getX() - nodes[0]->getX()) * (nodes[2]->getY() - nodes[0]->getY()) -
                               (nodes[2]->getX() - nodes[0]->getX()) * (nodes[1]->getY() - nodes[0]->getY()));
            // Visits the edges 0-1, 1-2 and 2-0. The discrete solution is linear along an edge, so
            // the mean of its end values is its exact midpoint value, and each midpoint weighs a
            // third of the area.
            for (int a = 0; a < 3; ++a) {
                const fem::Node* p = nodes[static_cast<std::size_t>(a)];
                const fem::Node* q = nodes[static_cast<std::size_t>((a + 1) % 3)];
                const double uh = 0.5 * (device.potential(top, static_cast<std::size_t>(p->getIndex())) +
                                         device.potential(top, static_cast<std::size_t>(q->getIndex())));
                const double d = uh - exact(0.5 * (p->getX() + q->getX()), 0.5 * (p->getY() + q->getY()));
                sum += area / 3.0 * d * d;
            }
        }
        errors.push_back(std::sqrt(sum));
    }
    // An order above 1.9 means that each halving shrinks the error by more than 2^1.9, about 3.7;
    // exact second order would give 4.
    for (std::size_t i = 1; i < errors.size(); ++i)
        EXPECT_GT(std::log2(errors[i - 1] / errors[i]), 1.9) << errors[i - 1] << " → " << errors[i];
}

} // namespace

namespace {

// A floating sheet with a current it cannot get rid of, or a law that overflows: the solve ends
// with the linear solver's error or the infinite-norm line; never converged.
std::string failedSolve(Device& device)
{
    testing::internal::CaptureStdout();
    std::string error;
    try {
        device.solve();
    } catch (const std::runtime_error& e) {
        error = e.what();
    }
    // Fetched on both paths, since the capture has to end even when the solve threw.
    const std::string out = testing::internal::GetCapturedStdout();
    if (!error.empty()) {
        EXPECT_TRUE(device.info.convergenceInfos.empty());
        return error;
    }
    EXPECT_EQ(out.find("norm = nan"), std::string::npos) << out;
    EXPECT_NE(out.find(", norm is infinite, aborting\n"), std::string::npos) << out;
    EXPECT_NE(out.find(":: Newton diverged at step "), std::string::npos) << out;
    EXPECT_EQ(device.info.convergenceInfos.size(), 1u) << out;
    for (const auto& c : device.info.convergenceInfos)
        EXPECT_FALSE(c.convergenceReached);
    return "norm is infinite";
}

TEST(SolveBadInput, SingularOrOverflowingSystemsNeverConverge)
{
    {
        Device device(solvetest::parameters(Method::None, Law::None, 1.0, 1.0), 3, 1);
        // Only a flux is given, so adding a constant to the potential changes nothing and the
        // matrix is singular.
        device.rightEdgeFlux(top, 1.0);
        const std::string ending = failedSolve(device);
        // rfind with position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(ending.rfind("SuiteSparse ", 0), 0u) << ending;
        EXPECT_NE(ending.find(" solver: Error during decomposition/solve stage (Zero pivot, numerical factorization or "
                              "iterative refinement problem) - the system is singular: no Dirichlet contact fixes "
                              "the potential of the top electrode"),
                  std::string::npos)
            << ending;
    }
    {
        Device device(solvetest::parameters(Method::FullNewton, Law::DiodeModel, 1.0, 1.0), 3, 1);
        // With the 1.8 * kT/q of the diode test the exponent would be near 215000, while exp
        // overflows a double beyond about 709.
        device.leftEdge(top, 1e4);
        device.leftEdge(bottom, 0.0);
        const std::string ending = failedSolve(device);
        // 1e4 V across a diode overflows its derivative at the start point: the term is named.
        EXPECT_EQ(ending.rfind("the assembled system holds a non-finite entry", 0), 0u) << ending;
        EXPECT_NE(ending.find("it comes from the coupling between the electrodes"), std::string::npos) << ending;
    }
}

} // namespace
