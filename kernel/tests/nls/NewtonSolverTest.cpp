// The damped Newton driver on systems of one to three equations, without any mesh.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include <Eigen/Dense>

#include "../support/AnalyticProblem.h"
#include "nls/NewtonSolver.h"

namespace {

using nls::NewtonSolver;
using nls::Progress;

using Analytic = testsupport::AnalyticProblem;
using testsupport::circleAndDiagonal;
using testsupport::DenseSolver;

struct Outcome {
    nls::NewtonResult result;
    Eigen::VectorXd x;
    std::vector<Progress> lines;
    int evaluations = 0;
    int solves = 0;
    bool solverSawNonFinite = false;
};

Outcome run(Analytic& problem, Eigen::VectorXd x, std::uint32_t maxIterations = 50, double tolerance = 1e-12)
{
    DenseSolver linear;
    NewtonSolver newton(problem, linear, maxIterations, tolerance);
    Outcome out;
    newton.setCallback([&](const Progress& p) { out.lines.push_back(p); });
    out.result = newton.solve(x);
    out.x = x;
    out.evaluations = problem.evaluations();
    out.solves = linear.solves;
    out.solverSawNonFinite = linear.sawNonFinite;
    return out;
}

Eigen::VectorXd vec(std::initializer_list<double> values)
{
    Eigen::VectorXd v(static_cast<Eigen::Index>(values.size()));
    Eigen::Index i = 0;
    for (double value : values)
        v[i++] = value;
    return v;
}

void scalar(const Eigen::VectorXd& x, Eigen::VectorXd& f, Eigen::MatrixXd& j, double (*g)(double), double (*dg)(double))
{
    f[0] = g(x[0]);
    j(0, 0) = dg(x[0]);
}

} // namespace

TEST(DampedNewton, ConvergesQuadraticallyAndReportsEveryStep)
{
    Analytic problem;
    problem.function = circleAndDiagonal;
    const Outcome r = run(problem, vec({1.0, 0.5}));
    ASSERT_TRUE(r.result.converged);
    EXPECT_FALSE(r.result.diverged);
    EXPECT_NEAR(r.x[0], std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(r.x[1], std::sqrt(2.0), 1e-12);
    const auto& h = r.result.normHistory;
    ASSERT_GE(h.size(), 4u);
    EXPECT_EQ(r.result.iterations, h.size());
    EXPECT_EQ(r.result.norm, h.back());
    EXPECT_LT(h.back(), 1e-12);
    // Quadratic: each norm is bounded by a constant times the square of the one before.
    for (std::size_t k = 1; k < h.size(); ++k)
        if (h[k - 1] < 1e-1 && h[k] > 1e-15)
            EXPECT_LT(h[k], 10.0 * h[k - 1] * h[k - 1]) << "step " << k + 1;
    // Full steps only: one full evaluation per step plus the start; the first step is judged on
    // its residual before its Jacobian is assembled, the later ones come with theirs.
    EXPECT_EQ(problem.full, static_cast<int>(h.size()) + 1);
    EXPECT_EQ(problem.residualOnly, 1);
    ASSERT_EQ(r.lines.size(), h.size());
    for (std::size_t k = 0; k < h.size(); ++k) {
        EXPECT_EQ(r.lines[k].kind, Progress::Kind::Step);
        EXPECT_EQ(r.lines[k].iteration, k + 1);
        EXPECT_EQ(r.lines[k].norm, h[k]);
    }
}

TEST(DampedNewton, DampsAStepThatRaisesTheResidual)
{
    // Undamped Newton on atan from 1.5 overshoots further at every step.
    Analytic problem;
    problem.function = [](const Eigen::VectorXd& x, Eigen::VectorXd& f, Eigen::MatrixXd& j) {
        scalar(
            x, f, j, [](double v) { return std::atan(v); }, [](double v) { return 1.0 / (1.0 + v * v); });
    };
    const Outcome r = run(problem, vec({1.5}));
    ASSERT_TRUE(r.result.converged);
    EXPECT_NEAR(r.x[0], 0.0, 1e-12);
    // The first full step lands at |x| > 1.5; it was halved instead.
    ASSERT_GE(problem.points.size(), 3u);
    EXPECT_GT(std::abs(problem.points[1][0]), 1.5);
    const double fullStep = problem.points[1][0] - 1.5;
    EXPECT_DOUBLE_EQ(problem.points[2][0] - 1.5, 0.5 * fullStep);
    const auto& h = r.result.normHistory;
    for (std::size_t k = 1; k < h.size(); ++k)
        EXPECT_LT(h[k], h[k - 1]);
    EXPECT_GT(r.evaluations, static_cast<int>(h.size()) + 1);
    // Trial points are judged on their residual: the Jacobian only where a step ends.
    EXPECT_EQ(problem.full, static_cast<int>(h.size()) + 1);
    EXPECT_GT(problem.residualOnly, 1);
}

TEST(DampedNewton, GivesUpASearchThatCannotLowerTheResidualAndKeepsTheFullStep)
{
    // |F| is 1 at the start and 2 everywhere else: no cut can help, the first one shows it.
    for (const bool afterFullStep : {false, true}) {
        SCOPED_TRACE(afterFullStep ? "after a full step" : "first step");
        Analytic problem;
        const double start = afterFullStep ? 0.0 : 1.0;
        problem.function = [](const Eigen::VectorXd& x, Eigen::VectorXd& f, Eigen::MatrixXd& j) {
            // Lowered once, at x = 1, by a full step from 0.
            f[0] = x[0] == 0.0 ? 4.0 : x[0] == 1.0 ? 1.0 : 2.0;
            j(0, 0) = x[0] == 0.0 ? -4.0 : -1.0;
        };
        const Outcome r = run(problem, vec({start}), afterFullStep ? 2 : 1);
        EXPECT_EQ(r.x[0], 2.0);
        EXPECT_EQ(r.result.lastStep[0], 1.0);
        EXPECT_FALSE(r.result.diverged);
        // Start, [full step from 0], full step (residual), one cut (residual), back to the full point.
        const std::size_t evaluated = problem.points.size();
        ASSERT_GE(evaluated, 3u);
        EXPECT_EQ(problem.points[evaluated - 1][0], afterFullStep ? 1.5 : 2.0);
        EXPECT_EQ(problem.residualOnly, 2);
        EXPECT_EQ(problem.full, afterFullStep ? 3 : 2);
        EXPECT_EQ(r.result.normHistory.back(), 2.0);
    }
}

TEST(DampedNewton, StepsBackFromPointsWhereTheSystemIsNotFinite)
{
    // Newton on log from 3 jumps to x < 0, where log is not defined; a sixteenth of the step is.
    Analytic problem;
    problem.function = [](const Eigen::VectorXd& x, Eigen::VectorXd& f, Eigen::MatrixXd& j) {
        scalar(
            x, f, j, [](double v) { return std::log(v); }, [](double v) { return 1.0 / v; });
    };
    const Outcome r = run(problem, vec({3.0}));
    ASSERT_TRUE(r.result.converged);
    EXPECT_NEAR(r.x[0], 1.0, 1e-12);
    EXPECT_FALSE(r.solverSawNonFinite);
    ASSERT_GE(problem.points.size(), 3u);
    EXPECT_LT(problem.points[1][0], 0.0);
    EXPECT_DOUBLE_EQ(problem.points[2][0] - 3.0, 0.0625 * (problem.points[1][0] - 3.0));
}

TEST(DampedNewton, ReportsDivergenceAndStopsBeforeTheLinearSolverSeesIt)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::function<void(const Eigen::VectorXd&, Eigen::VectorXd&, Eigen::MatrixXd&)> function;
        double start;
        Progress::Kind kind;
        int solves;
    };
    const std::vector<Case> cases = {
        // The residual at the start has exploded: no step is tried.
        {"exploded",
         [](const Eigen::VectorXd& x, Eigen::VectorXd& f, Eigen::MatrixXd& j) {
             f[0] = 1e101 + x[0];
             j(0, 0) = 1.0;
         },
         0.0, Progress::Kind::Exploded, 0},
        // Finite only at the start: every step back from the full step stays non-finite.
        {"no finite point",
         [nan](const Eigen::VectorXd& x, Eigen::VectorXd& f, Eigen::MatrixXd& j) {
             f[0] = x[0] == 2.0 ? 1.0 : nan;
             j(0, 0) = 1.0;
         },
         2.0, Progress::Kind::NotFinite, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Analytic problem;
        problem.function = c.function;
        const Outcome r = run(problem, vec({c.start}));
        EXPECT_TRUE(r.result.diverged);
        EXPECT_FALSE(r.result.converged);
        EXPECT_FALSE(r.result.nonFiniteStart);
        EXPECT_EQ(r.result.iterations, 1u);
        EXPECT_EQ(r.solves, c.solves);
        EXPECT_FALSE(r.solverSawNonFinite);
        ASSERT_EQ(r.lines.size(), 1u);
        EXPECT_EQ(r.lines[0].kind, c.kind);
        ASSERT_EQ(r.result.normHistory.size(), 1u);
        EXPECT_FALSE(std::isfinite(r.result.norm) && r.result.norm < 1e100);
    }
}

TEST(DampedNewton, NonFiniteStartIsReturnedUnsolved)
{
    Analytic problem;
    problem.function = [](const Eigen::VectorXd& x, Eigen::VectorXd& f, Eigen::MatrixXd& j) {
        scalar(
            x, f, j, [](double v) { return std::log(v); }, [](double v) { return 1.0 / v; });
    };
    const Outcome r = run(problem, vec({-1.0}));
    EXPECT_TRUE(r.result.nonFiniteStart);
    EXPECT_FALSE(r.result.converged);
    EXPECT_EQ(r.result.iterations, 0u);
    EXPECT_EQ(r.solves, 0);
    EXPECT_TRUE(r.lines.empty());
    EXPECT_EQ(r.result.lastStep.size(), 0);
}

TEST(DampedNewton, HoldsConstrainedUnknownsAndStopsAtTheIterationLimit)
{
    // x² + y² = 4 with y held at 1: root x = √3. Two steps are not enough for 1e-12.
    Analytic problem;
    problem.function = circleAndDiagonal;
    problem.constrained = {{1, 1.0}};
    const Outcome limited = run(problem, vec({1.0, 0.0}), 2);
    EXPECT_FALSE(limited.result.converged);
    EXPECT_FALSE(limited.result.diverged);
    EXPECT_EQ(limited.result.iterations, 2u);
    EXPECT_EQ(limited.result.normHistory.size(), 2u);

    problem.points.clear();
    const Outcome r = run(problem, vec({1.0, 0.0}));
    ASSERT_TRUE(r.result.converged);
    EXPECT_NEAR(r.x[0], std::sqrt(3.0), 1e-12);
    EXPECT_EQ(r.x[1], 1.0);
    EXPECT_EQ(r.result.lastStep[1], 0.0);
}
