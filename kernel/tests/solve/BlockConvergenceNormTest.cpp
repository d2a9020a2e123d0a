/*
 * Checks blockConvergenceNorm against values worked out by hand for each pairing of four norms and
 * four types, then its limits: a zero solution, an empty residual, and norm or type numbers it
 * does not support.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "../support/MessageOf.h"
#include "solve/BlockConvergenceNorm.h"

namespace {

using input::ConvergenceType;
using input::NormType;

// Takes plain integers so that the tests can loop over the enumerators and also pass numbers that
// have none, such as norm 4 or type 7.
input::ConvergenceParameters measured(int norm, int type)
{
    input::ConvergenceParameters p;
    p.norm = static_cast<NormType>(norm);
    p.type = static_cast<ConvergenceType>(type);
    return p;
}

TEST(BlockConvergenceNorm, SixteenNormsOnHandVectors)
{
    const Eigen::Vector4d solution(1, -2, 2, 0);
    const Eigen::Vector4d update(0.5, 0, -1, 0.5);
    const Eigen::Vector4d residual(3, -4, 0, 0);
    const double r15 = std::sqrt(1.5);
    // The columns are residual, residual over solution, update, and update over solution. For L1
    // the sums are 7, 5 and 2, giving 7, 7/5, 2 and 2/5. RMS is the L2 value divided by √4 = 2, so
    // 5 becomes 2.5 and 3 becomes 1.5; the factor cancels in the relative columns, which therefore
    // equal those of L2.
    const double expected[4][4] = {
        {7.0, 7.0 / 5.0, 2.0, 2.0 / 5.0},             // L1
        {5.0, 5.0 / 3.0, r15, r15 / 3.0},             // L2
        {4.0, 2.0, 1.0, 0.5},                         // Lmax
        {2.5, 2.5 / 1.5, r15 / 2.0, r15 / 2.0 / 1.5}, // RMS
    };
    for (int norm = 0; norm < 4; ++norm)
        for (int type = 0; type < 4; ++type)
            EXPECT_NEAR(solve::blockConvergenceNorm(measured(norm, type), residual, update, solution),
                        expected[norm][type], 1e-14)
                << "norm " << norm << " type " << type;

    // A zero solution leaves the relative forms at their absolute values.
    for (int norm = 0; norm < 4; ++norm)
        for (int type : {1, 3})
            EXPECT_NEAR(solve::blockConvergenceNorm(measured(norm, type), residual, update, Eigen::Vector4d::Zero()),
                        expected[norm][type - 1], 1e-14)
                << "norm " << norm << " type " << type;

    // An empty residual must give exactly zero for RMS too, where a mean over no entries would be
    // 0/0.
    for (int norm = 0; norm < 4; ++norm)
        EXPECT_EQ(solve::blockConvergenceNorm(measured(norm, 0), Eigen::VectorXd(), update, solution), 0.0);
}

TEST(BlockConvergenceNorm, UnsupportedNormAndTypeAreRefusedWithTheirMessages)
{
    const Eigen::Vector2d v(1, 2);
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { solve::blockConvergenceNorm(measured(4, 0), v, v, v); }),
              "Error: Only the ConvergenceNorm::L1, L2, Lmax and RMS norms are currently supported!;"
              "In LinearSolver::getNorm(... \n");
    // Indexed by norm: the message for a bad type names the function of the norm that was
    // selected.
    const char* names[] = {"getL1Norm", "getL2Norm", "getLMaxNorm", "getRMSNorm"};
    for (int norm = 0; norm < 4; ++norm)
        EXPECT_EQ(messageOf<std::invalid_argument>([&] { solve::blockConvergenceNorm(measured(norm, 7), v, v, v); }),
                  std::string("Error: Please specify a valid convergence type!;In LinearSolver::") + names[norm] +
                      "(... \n");
}

} // namespace
