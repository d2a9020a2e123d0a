// The dog-leg and Levenberg-Marquardt minimisers on systems of one and two equations.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include <Eigen/Dense>
#include <Eigen/SparseCore>

#include "nls/LevenbergMarquardt.h"
#include "nls/PowellDogLeg.h"

namespace {

using Matrix = Eigen::SparseMatrix<double, Eigen::ColMajor, int>;
using Function = std::function<void(const Eigen::VectorXd&, Eigen::VectorXd&, Eigen::MatrixXd&)>;

struct Functor {
    Function function;
    std::vector<Eigen::VectorXd> steps;
    int evaluations = 0;
    int restores = 0;

    bool operator()(const Eigen::VectorXd& x, Eigen::VectorXd& f, Matrix& jacobian)
    {
        ++evaluations;
        Eigen::MatrixXd j(x.size(), x.size());
        function(x, f, j);
        jacobian = j.sparseView(1.0, 0.0);
        return true;
    }
    void recordStep(const Eigen::VectorXd& h) { steps.push_back(h); }
    void restore(const Eigen::VectorXd&, const Eigen::VectorXd&, const Matrix&) { ++restores; }
};

struct DenseSolver {
    Eigen::VectorXd solve(const Matrix& a, const Eigen::VectorXd& b)
    {
        return Eigen::MatrixXd(a).partialPivLu().solve(b);
    }
};

using DogLeg = nls::PowellDogLeg<Functor, DenseSolver, Matrix, double>;
using Marquardt = nls::LevenbergMarquardt<Functor, DenseSolver, Matrix, double>;

void circleAndDiagonal(const Eigen::VectorXd& x, Eigen::VectorXd& f, Eigen::MatrixXd& j)
{
    f << x[0] * x[0] + x[1] * x[1] - 4.0, x[0] - x[1];
    j << 2.0 * x[0], 2.0 * x[1], 1.0, -1.0;
}

void logarithm(const Eigen::VectorXd& x, Eigen::VectorXd& f, Eigen::MatrixXd& j)
{
    f[0] = std::log(x[0]);
    j(0, 0) = 1.0 / x[0];
}

// Steps until ‖F‖ < 1e-12; the number of steps, or -1 after 100.
template <class Minimizer>
int minimize(Minimizer& m, Eigen::VectorXd& x)
{
    for (int i = 1; i <= 100; ++i) {
        m.step(x, 1e-15);
        if (m.f.norm() < 1e-12)
            return i;
    }
    return -1;
}

template <class Minimizer>
class TrustRegion : public ::testing::Test {
};

// A start parameter each: the dog-leg's initial radius, Marquardt's τ.
template <class Minimizer>
double startParameter();
template <>
double startParameter<DogLeg>()
{
    return 10.0;
}
template <>
double startParameter<Marquardt>()
{
    return 1e-8;
}

using Minimizers = ::testing::Types<DogLeg, Marquardt>;
TYPED_TEST_SUITE(TrustRegion, Minimizers);

} // namespace

TYPED_TEST(TrustRegion, ConvergesToTheRoot)
{
    Functor functor{circleAndDiagonal};
    DenseSolver solver;
    TypeParam m(functor, solver);
    Eigen::VectorXd x(2);
    x << 1.0, 0.5;
    m.initialize(x, startParameter<TypeParam>());
    const int steps = minimize(m, x);
    ASSERT_GT(steps, 0);
    EXPECT_NEAR(x[0], std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(x[1], std::sqrt(2.0), 1e-12);
    // Every tried step was recorded, one per evaluation after the start.
    EXPECT_EQ(static_cast<int>(functor.steps.size()), functor.evaluations - 1);
}

TYPED_TEST(TrustRegion, RejectsACandidateWhereTheSystemIsNotFinite)
{
    // The Gauss-Newton step from 3 lands at x < 0, where log is not defined.
    Functor functor{logarithm};
    DenseSolver solver;
    TypeParam m(functor, solver);
    Eigen::VectorXd x(1);
    x << 3.0;
    m.initialize(x, startParameter<TypeParam>());
    EXPECT_FALSE(m.step(x, 1e-15));
    EXPECT_EQ(x[0], 3.0);
    EXPECT_EQ(functor.restores, 1);
    ASSERT_EQ(functor.steps.size(), 1u);
    EXPECT_LT(3.0 + functor.steps[0][0], 0.0);
    EXPECT_EQ(m.f[0], std::log(3.0));
    // The smaller region or larger damping then finds its way to the root.
    ASSERT_GT(minimize(m, x), 0);
    EXPECT_NEAR(x[0], 1.0, 1e-12);
}
