/*
 * Runs solve::NonlinearSolver as plain Newton, as Levenberg-Marquardt and as dogleg on systems of
 * one or two unknowns whose roots are known. Unknowns holds the point x, the convergence settings
 * and a count of evaluations, so a case can check where the solver ended and how many assemblies
 * it took. The printed lines are captured around solve() and compared with normHistory and the
 * converged and diverged flags. Further cases start from exploded, overflowing or NaN residuals,
 * and one checks that the factory refuses a type it does not handle.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "../support/MessageOf.h"
#include "AnalyticSystem.h"
#include "SolverOutput.h"
#include "core/Config.h"
#include "core/PhaseTimes.h"
#include "fem/Discretization.h"
#include "fem/physics/SolverBlockStructure.h"
#include "input/SimulationParameters.h"
#include "fem/physics/laws/TransferLawMap.h"
#include "solve/NonlinearSolver.h"
#include "solve/NonlinearSolverFactory.h"

namespace {

using solvertest::Unknowns;

using testsupport::arctan;
const auto circle = testsupport::circleAndDiagonal;

// Builds a solver without a block method, which makes it plain Newton. The cases fill
// u.convergence before calling, because the constructor is given it.
std::unique_ptr<solve::NonlinearSolver> newton(Unknowns& u, solvertest::Function f)
{
    return std::make_unique<solve::NonlinearSolver>(0, u.convergence, u.system(std::move(f)), u.linearSolver());
}

using solvertest::lines;
using solvertest::separator;

// The output is one separator and then one line per recorded norm, hence the size of the history
// plus one. The quadratic check starts at the third norm, because the first steps may still be far
// from the root: a norm of 1e-3 must be followed by one below 1e-5, and the added 1e-15 leaves
// room for rounding near zero.
TEST(NewtonSolver, ConvergesQuadraticallyWithItsProgressLines)
{
    Unknowns u(2);
    u.x = Eigen::Vector2d(1.0, 2.0);
    auto solver = newton(u, circle);
    input::SimulationParameters p;
    testing::internal::CaptureStdout();
    solver->solve(0, p);
    const auto out = lines(testing::internal::GetCapturedStdout());

    EXPECT_TRUE(solver->converged);
    EXPECT_NEAR(u.x[0], std::sqrt(2.0), 1e-10);
    EXPECT_NEAR(u.x[1], std::sqrt(2.0), 1e-10);
    ASSERT_EQ(out.size(), solver->normHistory.size() + 1);
    EXPECT_EQ(out[0], separator);
    std::ostringstream first;
    first << std::scientific << std::setprecision(6) << ":: Newton step 1 of 20, norm = " << solver->normHistory[0]
          << ", tol = 1.000000e-10";
    EXPECT_EQ(out[1], first.str());
    // Quadratic: each norm at most a constant times the square of the previous one.
    for (std::size_t i = 2; i < solver->normHistory.size(); ++i)
        EXPECT_LT(solver->normHistory[i], 10.0 * solver->normHistory[i - 1] * solver->normHistory[i - 1] + 1e-15);
    EXPECT_EQ(solver->norm, solver->normHistory.back());
    // The stream keeps the formats of the progress line.
    EXPECT_TRUE(std::cout.flags() & std::ios::scientific);
    EXPECT_EQ(std::cout.precision(), 6);
    // Undoes the scientific format the solver left on std::cout, so that the output of later tests
    // is not affected.
    std::cout << std::defaultfloat << std::setprecision(6);
}

TEST(NewtonSolver, ToleranceEqualToTheNormDoesNotConverge)
{
    // A linear system is solved exactly by the first step: every norm is 0 afterwards.
    Unknowns u(2);
    // The norm must be strictly below the tolerance. The first step lands exactly on (0.5, 0.5)
    // with norm 0, and 0 < 0 is false, so all three iterations run and the solver ends
    // unconverged.
    u.convergence.tolerance = 0.0;
    u.convergence.maxIterations = 3;
    auto solver = newton(u, [](const Eigen::VectorXd& x, Eigen::VectorXd& f, Eigen::MatrixXd& j) {
        j << 2, 0, 0, 4;
        f = j * x - Eigen::Vector2d(1, 2);
    });
    testing::internal::CaptureStdout();
    solver->solve(0, {});
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(solver->converged);
    EXPECT_EQ(solver->normHistory, (std::vector<double>{0.0, 0.0, 0.0}));
}

TEST(NewtonSolver, NonFiniteNormAbortsUnconverged)
{
    Unknowns u(2);
    // The start (0, 0) is finite, but the full step goes to (1, 1), where the second residual is
    // NaN. A shortened step also has x[0] ≠ 0, so cutting back never finds a finite point and the
    // solver has to give up.
    auto solver = newton(u, [](const Eigen::VectorXd& x, Eigen::VectorXd& f, Eigen::MatrixXd& j) {
        j.setIdentity();
        f = x - Eigen::Vector2d(1, 1);
        if (x[0] != 0.0)
            f[1] = std::numeric_limits<double>::quiet_NaN();
    });
    testing::internal::CaptureStdout();
    solver->solve(0, {});
    const auto out = lines(testing::internal::GetCapturedStdout());
    EXPECT_FALSE(solver->converged);
    EXPECT_TRUE(solver->diverged);
    // The NaN is recorded before the abort, so the history shows what ended the solve.
    ASSERT_EQ(solver->normHistory.size(), 1u);
    EXPECT_TRUE(std::isnan(solver->normHistory[0]));
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[1], ":: Newton step 1 of 20, norm is infinite, aborting");
    EXPECT_EQ(out[2], ":: Newton diverged at step 1 (norm nan)");
}

TEST(NewtonSolver, StepThatRaisesTheResidualIsCutBack)
{
    // From 3 the full step lands near −9.5, where |atan| is larger: the step is halved until the
    // residual falls, and the stored update is the step taken.
    Unknowns u(2);
    u.x = Eigen::Vector2d(3.0, -2.0);
    u.convergence.maxIterations = 1;
    auto one = newton(u, arctan);
    testing::internal::CaptureStdout();
    one->solve(0, {});
    testing::internal::GetCapturedStdout();
    const Eigen::VectorXd x = u.x;
    EXPECT_LT(x.array().atan().matrix().norm(), Eigen::Vector2d(3.0, -2.0).array().atan().matrix().norm());
    EXPECT_EQ(one->getUpdate(), x - Eigen::Vector2d(3.0, -2.0));
    // The full step ends at 3 − 10·atan(3) ≈ −9.49 and would raise the norm from about 1.67 to
    // 1.96. Half of it ends near (−3.25, 0.77), where the norm is about 1.43, so one halving is
    // enough.
    EXPECT_GT(x[0], -9.0);

    Unknowns v(2);
    v.x = Eigen::Vector2d(3.0, -2.0);
    auto solver = newton(v, arctan);
    testing::internal::CaptureStdout();
    solver->solve(0, {});
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(solver->converged);
    EXPECT_FALSE(solver->diverged);
    EXPECT_NEAR(v.x.norm(), 0.0, 1e-10);
    // With the cut-back no step may raise the residual, so the norms fall strictly over the whole
    // solve.
    for (std::size_t i = 1; i < solver->normHistory.size(); ++i)
        EXPECT_LT(solver->normHistory[i], solver->normHistory[i - 1]);
}

TEST(NewtonSolver, OverflowingFullStepIsCutBackToAFiniteOne)
{
    // exp(40x) = 1 from x = −1: the slope there is tiny, the full step overflows the exponential.
    Unknowns u(1);
    u.x = Eigen::VectorXd::Constant(1, -1.0);
    u.convergence.maxIterations = 60;
    auto solver = newton(u, [](const Eigen::VectorXd& x, Eigen::VectorXd& f, Eigen::MatrixXd& j) {
        // At x = −1 the slope is 40·exp(−40) ≈ 1.7e-16 and the residual about −1, so the full step
        // is near 6e15. The exponential overflows once x passes about 17.7, and the residual only
        // falls below its start value for x under about 0.017, so dozens of halvings are needed
        // before a trial point is accepted.
        f[0] = std::exp(40.0 * x[0]) - 1.0;
        j(0, 0) = 40.0 * std::exp(40.0 * x[0]);
    });
    testing::internal::CaptureStdout();
    solver->solve(0, {});
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(solver->converged) << out;
    EXPECT_NEAR(u.x[0], 0.0, 1e-10);
    // Trial points with an infinite residual are dropped silently; the message is meant for a
    // solve that really ends there.
    EXPECT_EQ(out.find("infinite"), std::string::npos) << out;
}

TEST(NewtonSolver, ExplodedResidualEndsBeforeTheLinearSolve)
{
    Unknowns u(2);
    auto solver = newton(u, [](const Eigen::VectorXd& x, Eigen::VectorXd& f, Eigen::MatrixXd& j) {
        // At the start the residual is (−1e200, −1). The linear solve itself would give the
        // harmless step (1, 1), so it is the size of the norm alone that has to stop the solver,
        // even though 1e200 is still a finite number.
        j << 1e200, 0, 0, 1;
        f = j * (x - Eigen::Vector2d(1, 1));
    });
    testing::internal::CaptureStdout();
    solver->solve(0, {});
    const auto out = lines(testing::internal::GetCapturedStdout());
    EXPECT_FALSE(solver->converged);
    EXPECT_TRUE(solver->diverged);
    // One assembly is enough to see the norm; x must stay where it was because no step was
    // computed.
    EXPECT_EQ(u.evaluations(), 1);
    EXPECT_EQ(u.x, Eigen::Vector2d(0, 0));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1], ":: Newton diverged at step 1 (norm 1.000000e+200)");
    EXPECT_EQ(solver->normHistory, std::vector<double>{1e200});
}

// With no iterations allowed, Newton prints its separator and returns without a single assembly.
// The minimisers differ here: they still evaluate twice.
TEST(NewtonSolver, ZeroIterationsTakeNoStep)
{
    Unknowns u(2);
    u.convergence.maxIterations = 0;
    auto solver = newton(u, circle);
    testing::internal::CaptureStdout();
    solver->solve(0, {});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), separator + "\n");
    EXPECT_FALSE(solver->converged);
    EXPECT_TRUE(solver->normHistory.empty());
    EXPECT_EQ(u.evaluations(), 0);
}

TEST(NewtonSolver, StepAndComputeNormAssembleAtThePresentValues)
{
    Unknowns u(2);
    u.x = Eigen::Vector2d(1.0, 2.0);
    auto solver = newton(u, circle);
    solver->step(0, {});
    // One assembly gives the system for the step and a second one the norm at the new point. The
    // full step already lowers the residual, so no cut-back trial adds to the count.
    EXPECT_EQ(u.evaluations(), 2);
    EXPECT_EQ(u.x, Eigen::Vector2d(1.0, 2.0) + solver->getUpdate());
    // A single step() sets `norm` but adds nothing to the history, which belongs to solve().
    EXPECT_TRUE(solver->normHistory.empty());
    const double afterStep = solver->norm;
    // computeNorm() assembles again instead of returning the stored norm. As x has not moved since
    // the step, both values agree.
    EXPECT_DOUBLE_EQ(solver->computeNorm(0, {}), afterStep);
    EXPECT_EQ(u.evaluations(), 3);
}

TEST(NonlinearSolverFactory, UnknownTypeIsRefused)
{
    fem::Discretization d;
    const auto structure = fem::makeSolverBlockStructure(0, 0);
    input::SimulationParameters p;
    // The factory handles no type with the value 3, so it has to throw with this exact text
    // instead of handing back a solver.
    p.nonlinearSolverParameters.nonlinearSolverType = static_cast<input::NonlinearSolverType>(3);
    core::Config config;
    const fem::TransferLawMap laws(p);
    EXPECT_EQ(messageOf<std::runtime_error>(
                  [&] { solve::createNonlinearSolver(0, *(*structure)[0], p, config, d, laws); }),
              "Unsupported nonlinear solver requested");
}

// initialDelta works in opposite directions for the two methods. For Levenberg-Marquardt it is the
// damping factor τ, so a tiny value gives an almost undamped, long first step; for dogleg it is
// the region's radius, so a large value does. Hence 1e-8 for one and 100 for the other when a case
// wants an overshoot.
std::unique_ptr<solve::NonlinearSolver> minimizer(solve::BlockMethod method, Unknowns& u, solvertest::Function f,
                                                  double initialDelta)
{
    return std::make_unique<solve::NonlinearSolver>(0, u.convergence, u.system(std::move(f)), u.linearSolver(), method,
                                                    initialDelta);
}

TEST(LevenbergMarquardtSolver, RejectedStepKeepsTheAcceptedPointAndRecordsTheStep)
{
    Unknowns u(2);
    u.x = Eigen::Vector2d(3.0, 3.0);
    // τ tiny: the first step is almost Newton's and overshoots.
    auto solver = minimizer(solve::BlockMethod::LevenbergMarquardt, u, arctan, 1e-8);
    solver->step(0, {});
    EXPECT_EQ(u.x, Eigen::Vector2d(3.0, 3.0));
    const Eigen::VectorXd h = solver->getUpdate();
    // The undamped step is −10·atan(3) ≈ −12.49 and would land near −9.49, where |atan| has grown
    // from 1.25 to 1.47. The step is rejected, yet getUpdate() still reports it.
    EXPECT_LT(h[0], -10.0);
    // The system in place is that of the accepted point again.
    EXPECT_NEAR(solver->getResidual()[0], -std::atan(3.0), 1e-15);
    EXPECT_NEAR(solver->norm, std::sqrt(2.0) * std::atan(3.0), 1e-12);
}

TEST(LevenbergMarquardtSolver, ConvergesFromWhereNewtonDiverges)
{
    Unknowns u(2);
    u.x = Eigen::Vector2d(3.0, -2.0);
    auto solver = minimizer(solve::BlockMethod::LevenbergMarquardt, u, arctan, 1.0);
    u.convergence.maxIterations = 200;
    // The solver exists already when the limit is raised, so its own copy is set as well; the
    // progress line then says "of 200".
    solver->maxIterations = 200;
    testing::internal::CaptureStdout();
    solver->solve(0, {});
    const auto out = lines(testing::internal::GetCapturedStdout());
    EXPECT_TRUE(solver->converged);
    EXPECT_NEAR(u.x.norm(), 0.0, 1e-10);
    // rfind() with position 0 only tests the start of the line, which leaves the value of the norm
    // open.
    EXPECT_EQ(out[1].rfind(":: LM step 1 of 200, norm = ", 0), 0u) << out[1];
    // Newton from the same point, its overshooting steps cut back, needs more than five steps.
    Unknowns v(2);
    v.x = Eigen::Vector2d(3.0, -2.0);
    v.convergence.maxIterations = 5;
    auto n = newton(v, arctan);
    testing::internal::CaptureStdout();
    n->solve(0, {});
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(n->converged);
}

TEST(LevenbergMarquardtSolver, ZeroIterationsStillInitialiseTheMinimiser)
{
    Unknowns u(2);
    u.convergence.maxIterations = 0;
    auto solver = minimizer(solve::BlockMethod::LevenbergMarquardt, u, circle, 1.0);
    testing::internal::CaptureStdout();
    const auto containers = solver->solve(0, {});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), separator + "\n");
    EXPECT_EQ(u.evaluations(), 2); // the flag's assembly, then the minimiser's first evaluation
    EXPECT_FALSE(solver->converged);
}

TEST(DogLegSolver, RejectedGaussNewtonStepKeepsTheAcceptedPoint)
{
    Unknowns u(2);
    u.x = Eigen::Vector2d(3.0, 3.0);
    // A wide region admits the overshooting Gauss-Newton step.
    auto solver = minimizer(solve::BlockMethod::DogLeg, u, arctan, 100.0);
    solver->step(0, {});
    EXPECT_EQ(u.x, Eigen::Vector2d(3.0, 3.0));
    // Newton's step for atan is −atan(x)·(1 + x²), and 1 + 3² = 10. Over both components its
    // length is about 17.7, inside the radius of 100, so the step is tried uncut.
    const double gaussNewton = -std::atan(3.0) * 10.0;
    EXPECT_NEAR(solver->getUpdate()[0], gaussNewton, 1e-12);
    EXPECT_NEAR(solver->getResidual()[1], -std::atan(3.0), 1e-15);
}

TEST(DogLegSolver, CauchyStepInASmallRegionIsAccepted)
{
    // Δ below the Cauchy step's length: the step is the steepest-descent direction cut to Δ.
    Unknowns u(2);
    u.x = Eigen::Vector2d(1.0, 2.0);
    auto solver = minimizer(solve::BlockMethod::DogLeg, u, circle, 0.01);
    Eigen::VectorXd f(2);
    Eigen::MatrixXd j(2, 2);
    circle(Eigen::Vector2d(1.0, 2.0), f, j);
    // The gradient of half the squared residual, computed here apart from the solver. The step
    // must point exactly against it, so the cosine between h and −g is 1.
    const Eigen::VectorXd g = j.transpose() * f;
    solver->step(0, {});
    const Eigen::VectorXd h = solver->getUpdate();
    EXPECT_NEAR(h.norm(), 0.01, 1e-14);
    EXPECT_NEAR(h.normalized().dot(-g.normalized()), 1.0, 1e-12);
    // An accepted step is added to x in full; the small margin covers the rounding of that
    // addition.
    EXPECT_TRUE(((u.x - Eigen::Vector2d(1.0, 2.0) - h).array().abs() < 1e-15).all());
}

TEST(DogLegSolver, ConvergesWithUpdateNorms)
{
    // An update norm sees every tried step, so it reaches the tolerance only near the root.
    Unknowns u(2);
    u.convergence.type = input::ConvergenceType::AbsoluteSolutionUpdate;
    u.convergence.tolerance = 1e-12;
    u.convergence.maxIterations = 100;
    u.x = Eigen::Vector2d(1.0, 2.0);
    auto solver = minimizer(solve::BlockMethod::DogLeg, u, circle, 1.0);
    testing::internal::CaptureStdout();
    solver->solve(0, {});
    const auto out = lines(testing::internal::GetCapturedStdout());
    EXPECT_TRUE(solver->converged);
    EXPECT_GT(solver->normHistory.size(), 2u);
    EXPECT_NEAR(u.x[0], std::sqrt(2.0), 1e-10);
    EXPECT_EQ(out[1].rfind(":: Dogleg step 1 of 100, norm = ", 0), 0u) << out[1];
}

} // namespace

namespace {

// The first residual is (−scale, −1), once huge but finite and once infinite. Both minimisers have
// to print the separator and the diverged line only, with no progress line between them.
TEST(TrustRegionSolvers, ExplodedOrNonFiniteStartEndsAsDivergedBeforeAnySolve)
{
    const struct {
        double scale;
        const char* dogLeg;
        const char* lm;
    } cases[] = {
        {1e200, ":: Dogleg diverged at step 1 (norm 1.000000e+200)", ":: LM diverged at step 1 (norm 1.000000e+200)"},
        {std::numeric_limits<double>::infinity(), ":: Dogleg diverged at step 1 (norm inf)",
         ":: LM diverged at step 1 (norm inf)"},
    };
    for (const auto& c : cases) {
        const double scale = c.scale;
        auto f = [scale](const Eigen::VectorXd& x, Eigen::VectorXd& y, Eigen::MatrixXd& j) {
            j << scale, 0, 0, 1;
            y = Eigen::Vector2d(scale * (x[0] - 1.0), x[1] - 1.0);
        };
        for (int kind = 0; kind < 2; ++kind) {
            Unknowns u(2);
            std::unique_ptr<solve::NonlinearSolver> solver;
            if (kind == 0)
                solver = minimizer(solve::BlockMethod::DogLeg, u, f, 1.0);
            else
                solver = minimizer(solve::BlockMethod::LevenbergMarquardt, u, f, 1.0);
            testing::internal::CaptureStdout();
            // A matrix JᵀJ would hold 1e400 here, far beyond the largest double of about 1.8e308,
            // so the check has to come before anything is factorised.
            EXPECT_NO_THROW(solver->solve(0, {}));
            const auto out = lines(testing::internal::GetCapturedStdout());
            EXPECT_TRUE(solver->diverged);
            EXPECT_FALSE(solver->converged);
            ASSERT_EQ(out.size(), 2u);
            EXPECT_EQ(out[1], kind == 0 ? c.dogLeg : c.lm);
        }
    }
}

TEST(TrustRegionSolvers, CandidateWhereTheLawIsNotFiniteIsRejected)
{
    // atan beyond |x| = 5 is undefined here: a wide first region reaches there, the minimisers shrink
    // it and converge; each records its assemblies and linear solves.
    auto f = [](const Eigen::VectorXd& x, Eigen::VectorXd& y, Eigen::MatrixXd& j) {
        arctan(x, y, j);
        // A NaN compares false with everything, so a candidate must not pass merely because its
        // norm is not larger than the accepted one.
        if (x.lpNorm<Eigen::Infinity>() > 5.0)
            y[0] = std::numeric_limits<double>::quiet_NaN();
    };
    for (int kind = 0; kind < 2; ++kind) {
        Unknowns u(2);
        u.convergence.maxIterations = 200;
        // From here the undamped step goes to about (−9.49, 3.54), past the limit of 5, so the
        // first candidate of both methods is a NaN point.
        u.x = Eigen::Vector2d(3.0, -2.0);
        std::unique_ptr<solve::NonlinearSolver> solver;
        if (kind == 0)
            solver = minimizer(solve::BlockMethod::DogLeg, u, f, 100.0);
        else
            solver = minimizer(solve::BlockMethod::LevenbergMarquardt, u, f, 1e-8);
        // The phase counters are shared by the whole program; without the reset they would include
        // the solves of earlier cases.
        phase::reset();
        testing::internal::CaptureStdout();
        solver->solve(0, {});
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(solver->converged) << kind;
        EXPECT_NEAR(u.x.norm(), 0.0, 1e-10) << kind;
        EXPECT_EQ(phase::current().calls[phase::Assembly], u.evaluations()) << kind;
        // Each recorded step needs at least one linear solve; the bound is not an equality, so
        // extra solves are allowed.
        EXPECT_GE(phase::current().calls[phase::LinearSolve], static_cast<int>(solver->normHistory.size())) << kind;
    }
}

} // namespace
