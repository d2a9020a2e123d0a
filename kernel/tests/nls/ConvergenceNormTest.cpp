// The convergence measures of a Newton step as free functions of vectors.

#include <gtest/gtest.h>

#include <cmath>

#include <Eigen/Core>

#include "nls/ConvergenceNorm.h"

namespace {

using nls::Measure;
using nls::Norm;

} // namespace

TEST(ConvergenceNorm, EveryNormOfResidualAndUpdateAbsoluteAndRelative)
{
    const Eigen::Vector4d residual(3, -4, 0, 0);
    const Eigen::Vector4d update(0.5, 0, -1, 0.5);
    const Eigen::Vector4d solution(1, -2, 1, 1);
    const double r15 = std::sqrt(1.5);
    const double expected[4][4] = {
        {7.0, 7.0 / 5.0, 2.0, 2.0 / 5.0},                                     // L1
        {5.0, 5.0 / std::sqrt(7.0), r15, r15 / std::sqrt(7.0)},               // L2
        {4.0, 2.0, 1.0, 0.5},                                                 // LMax
        {2.5, 2.5 / std::sqrt(1.75), r15 / 2.0, r15 / 2.0 / std::sqrt(1.75)}, // RMS
    };
    for (int norm = 0; norm < 4; ++norm)
        for (int measure = 0; measure < 4; ++measure) {
            const auto n = static_cast<Norm>(norm);
            const auto m = static_cast<Measure>(measure);
            EXPECT_NEAR(nls::convergenceNorm(n, m, residual, update, solution), expected[norm][measure], 1e-14)
                << "norm " << norm << " measure " << measure;
            // A solution of (nearly) zero leaves the relative forms at their absolute values.
            EXPECT_NEAR(nls::convergenceNorm(n, m, residual, update, 1e-15 * solution), expected[norm][measure & 2],
                        1e-14)
                << "norm " << norm << " measure " << measure;
        }
}

TEST(ConvergenceNorm, EmptyVectorsAndOverflowingSquares)
{
    const Eigen::VectorXd empty;
    for (int norm = 0; norm < 4; ++norm)
        for (int measure = 0; measure < 4; ++measure)
            EXPECT_EQ(nls::convergenceNorm(static_cast<Norm>(norm), static_cast<Measure>(measure), empty, empty, empty),
                      0.0);
    // Squares of 1e200 overflow; the residual's 2-norm does not.
    const Eigen::Vector2d huge(3e200, 4e200);
    EXPECT_DOUBLE_EQ(nls::vectorNorm(Norm::L2, huge), 5e200);
    EXPECT_TRUE(std::isnan(nls::vectorNorm(Norm::L2, Eigen::Vector2d(1.0, std::nan("")))));
}
