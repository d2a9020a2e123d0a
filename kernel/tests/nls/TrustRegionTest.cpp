// The dog-leg and Levenberg-Marquardt drivers on systems of one and two equations, without any mesh.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include <Eigen/Dense>

#include "../support/AnalyticProblem.h"
#include "nls/TrustRegionSolver.h"

namespace {

using nls::Progress;
using nls::TrustRegionMethod;

using Analytic = testsupport::AnalyticProblem;
using testsupport::Function;
using testsupport::circleAndDiagonal;
using testsupport::DenseSolver;
using testsupport::logarithm;

struct Outcome {
    nls::TrustRegionResult result;
    Eigen::VectorXd x;
    std::vector<Progress> lines;
    int solves = 0;
    Eigen::VectorXd residual;
    la::SparseMatrix jacobian;
};

// A start parameter each: the dog-leg's initial radius, Marquardt's τ.
double startParameter(TrustRegionMethod method) { return method == TrustRegionMethod::DogLeg ? 10.0 : 1e-8; }

Outcome run(TrustRegionMethod method, Analytic& problem, Eigen::VectorXd x, std::uint32_t maxIterations = 100,
            double tolerance = 1e-12)
{
    DenseSolver linear;
    nls::TrustRegionSolver solver(problem, linear, method, maxIterations, tolerance, startParameter(method));
    Outcome out;
    solver.useBuffers(out.residual, out.jacobian);
    solver.setCallback([&](const Progress& p) { out.lines.push_back(p); });
    out.result = solver.solve(x);
    out.x = x;
    out.solves = linear.solves;
    return out;
}

class TrustRegion : public ::testing::TestWithParam<TrustRegionMethod> {};

INSTANTIATE_TEST_SUITE_P(Methods, TrustRegion,
                         ::testing::Values(TrustRegionMethod::DogLeg, TrustRegionMethod::LevenbergMarquardt),
                         [](const auto& info) {
                             return info.param == TrustRegionMethod::DogLeg ? "DogLeg" : "LevenbergMarquardt";
                         });

} // namespace

TEST_P(TrustRegion, ConvergesToTheRootAndReportsEveryIteration)
{
    Analytic problem(circleAndDiagonal);
    const Outcome out = run(GetParam(), problem, Eigen::Vector2d(1.0, 0.5));
    ASSERT_TRUE(out.result.converged);
    EXPECT_FALSE(out.result.diverged);
    EXPECT_NEAR(out.x[0], std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(out.x[1], std::sqrt(2.0), 1e-12);
    ASSERT_EQ(out.lines.size(), out.result.iterations);
    ASSERT_EQ(out.result.normHistory.size(), out.result.iterations);
    for (std::size_t i = 0; i < out.lines.size(); ++i) {
        EXPECT_EQ(out.lines[i].kind, Progress::Kind::Step);
        EXPECT_EQ(out.lines[i].iteration, i + 1);
        EXPECT_EQ(out.lines[i].norm, out.result.normHistory[i]);
    }
    EXPECT_LT(out.result.norm, 1e-12);
    EXPECT_EQ(out.result.norm, out.result.normHistory.back());
    // One evaluation at the start and one per candidate: every candidate here is accepted.
    EXPECT_EQ(problem.evaluations(), static_cast<int>(out.result.iterations) + 1);
    EXPECT_EQ(out.result.lastStep.size(), 2);
}

TEST_P(TrustRegion, RejectsACandidateWhereTheSystemIsNotFiniteAndMeasuresTheKeptPoint)
{
    // The Gauss-Newton step from 3 lands at x < 0, where log is not defined.
    Analytic problem(logarithm);
    const Outcome first = run(GetParam(), problem, Eigen::VectorXd::Constant(1, 3.0), 1);
    EXPECT_EQ(first.x[0], 3.0);
    EXPECT_FALSE(first.result.converged);
    EXPECT_FALSE(first.result.diverged);
    EXPECT_LT(3.0 + first.result.lastStep[0], 0.0);
    // The norm is that of the point kept, not of the rejected candidate.
    EXPECT_EQ(first.result.norm, std::log(3.0));
    // The kept point's residual comes back into the buffer without another evaluation, and the
    // dog-leg's Jacobian too (Levenberg-Marquardt goes on from JᵀJ).
    EXPECT_EQ(first.residual[0], -std::log(3.0));
    if (GetParam() == TrustRegionMethod::DogLeg)
        EXPECT_EQ(first.jacobian.coeff(0, 0), 1.0 / 3.0);
    EXPECT_EQ(problem.evaluations(), 2);
    // The smaller region or larger damping then finds its way to the root.
    Analytic again(logarithm);
    const Outcome out = run(GetParam(), again, Eigen::VectorXd::Constant(1, 3.0));
    ASSERT_TRUE(out.result.converged);
    EXPECT_NEAR(out.x[0], 1.0, 1e-12);
}

TEST_P(TrustRegion, StopsAtTheIterationLimit)
{
    Analytic problem(circleAndDiagonal);
    const Outcome out = run(GetParam(), problem, Eigen::Vector2d(30.0, -20.0), 2);
    EXPECT_EQ(out.result.iterations, 2u);
    EXPECT_FALSE(out.result.converged);
    EXPECT_FALSE(out.result.diverged);
    EXPECT_EQ(out.lines.size(), 2u);
    EXPECT_EQ(out.result.normHistory.size(), 2u);
}

TEST_P(TrustRegion, NonFiniteOrExplodedStartDivergesBeforeTheLinearSolverSeesIt)
{
    struct Case {
        const char* name;
        Function function;
        double start;
        double norm;
    };
    const Case cases[] = {
        {"not finite", logarithm, -1.0, std::numeric_limits<double>::infinity()},
        {"exploded",
         [](const Eigen::VectorXd& x, Eigen::VectorXd& f, Eigen::MatrixXd& j) {
             f[0] = 1e101 + x[0];
             j(0, 0) = 1.0;
         },
         0.0, 1e101},
    };
    for (const Case& c : cases) {
        Analytic problem(c.function);
        const Outcome out = run(GetParam(), problem, Eigen::VectorXd::Constant(1, c.start));
        EXPECT_TRUE(out.result.diverged) << c.name;
        EXPECT_FALSE(out.result.converged) << c.name;
        EXPECT_EQ(out.result.norm, c.norm) << c.name;
        EXPECT_EQ(out.solves, 0) << c.name;
        EXPECT_EQ(out.x[0], c.start) << c.name;
        ASSERT_EQ(out.lines.size(), 1u) << c.name;
        EXPECT_EQ(out.lines[0].kind, Progress::Kind::Exploded) << c.name;
        EXPECT_EQ(out.lines[0].iteration, 1u) << c.name;
    }
}
