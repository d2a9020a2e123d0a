/*
 * Checks the order in which ElPiccardSolver calls its block solvers, and where the iteration ends,
 * on two linear equations with a known solution. Coupled owns the two values, and each
 * CoupledSystem works on them by reference, so a block sees what the other has just written.
 * LoggingSolver notes every outer call in one common log before it passes the call on, which lets
 * a test compare the sequence of a whole time step. A second case lets the top block's residual
 * explode and checks that the iteration stops.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "AnalyticSystem.h"
#include "fem/physics/SolverBlockStructure.h"
#include "input/SimulationParameters.h"
#include "solve/ElPiccardSolver.h"
#include "solve/NonlinearSolver.h"

namespace {

// Two blocks of one unknown each (top and bottom potential) coupled linearly:
// t − b/2 = 1 and b − t/2 = 0, so t = 4/3, b = 2/3. Each block reads the other's present value.
class CoupledSystem : public solve::BlockSystem {
public:
    CoupledSystem(unsigned block, Eigen::Vector2d& values) : block(block), all(values) {}
    // Writes x into the common values first, so both the residual here and the other block's next
    // evaluation use it. r is the negated equation and j its derivative by the block's own
    // unknown, which is 1 times the scale. Each block is therefore solved exactly by one Newton
    // step: with b = 0 the top gets t = 1, then the bottom gets b = 0.5.
    void evaluate(unsigned, const input::SimulationParameters&, Eigen::VectorXd& x, Eigen::VectorXd& r,
                  la::SparseMatrix& j) override
    {
        all[block] = x[0];
        const double t = all[0];
        const double b = all[1];
        r = Eigen::VectorXd::Constant(1, scale * (block == 0 ? -(t - 0.5 * b - 1.0) : -(b - 0.5 * t)));
        j = (scale * Eigen::MatrixXd::Identity(1, 1)).sparseView();
    }
    Eigen::VectorXd values() const override { return Eigen::VectorXd::Constant(1, all[block]); }
    void store(const Eigen::VectorXd& x) override { all[block] = x[0]; }

    unsigned block;
    // Refers to Coupled::values, so the Coupled object must outlive the solvers; the tests declare
    // it before the Picard solver.
    Eigen::Vector2d& all;
    double scale = 1.0;
};

// Logs which operation ran on which block.
class LoggingSolver : public solve::NonlinearSolver {
public:
    using NonlinearSolver::NonlinearSolver;
    // The steps taken inside the base class's solve() do not appear as "step" entries, so the log
    // shows only what the Picard loop calls itself.
    Containers solve(unsigned t, const input::SimulationParameters& p) override
    {
        log->push_back("solve " + std::to_string(blockIndex));
        return NonlinearSolver::solve(t, p);
    }
    Containers step(unsigned t, const input::SimulationParameters& p) override
    {
        log->push_back("step " + std::to_string(blockIndex));
        return NonlinearSolver::step(t, p);
    }
    double computeNorm(unsigned t, const input::SimulationParameters& p) override
    {
        log->push_back("norm " + std::to_string(blockIndex));
        return NonlinearSolver::computeNorm(t, p);
    }
    // subSolvers() sets this right after construction; the overrides use it without a check.
    std::vector<std::string>* log = nullptr;
};

// The two blocks of the Picard coupling on the coupled system; the top block's scale as given.
struct Coupled {
    Eigen::Vector2d values = Eigen::Vector2d::Zero();
    input::ConvergenceParameters convergence;
    std::vector<std::string> log;

    std::vector<std::unique_ptr<solve::NonlinearSolver>> subSolvers(double topScale)
    {
        convergence.type = input::ConvergenceType::AbsoluteResidual;
        convergence.norm = input::NormType::L2;
        convergence.tolerance = 1e-12;
        convergence.maxIterations = 30;
        std::vector<std::unique_ptr<solve::NonlinearSolver>> solvers;
        for (unsigned b = 0; b < 2; ++b) {
            auto system = std::make_unique<CoupledSystem>(b, values);
            // Only the top block is scaled, so the bottom one stays well behaved while the top
            // diverges.
            if (b == 0)
                system->scale = topScale;
            auto solver = std::make_unique<LoggingSolver>(static_cast<int>(b), convergence, std::move(system),
                                                          la::createLinearSolver("SparseLU"));
            solver->log = &log;
            solvers.push_back(std::move(solver));
        }
        return solvers;
    }
};

TEST(PicardSolver, SubSolversRunInBlockOrderUntilEveryNormIsBelowTheTolerance)
{
    Coupled c;
    solve::ElPiccardSolver picard(fem::makeSolverBlockStructure(0, 1), 30, 1e-12, c.subSolvers(1.0), nullptr, nullptr,
                                  nullptr);
    testing::internal::CaptureStdout();
    picard.solveTimeStep(0, {});
    const std::string out = testing::internal::GetCapturedStdout();

    // Per Picard step: both solves, both extra steps, then a fresh norm of all but the last.
    const std::vector<std::string> perStep{"solve 0", "solve 1", "step 0", "step 1", "norm 0"};
    ASSERT_EQ(c.log.size() % perStep.size(), 0u);
    for (std::size_t i = 0; i < c.log.size(); ++i)
        EXPECT_EQ(c.log[i], perStep[i % perStep.size()]) << i;
    EXPECT_NEAR(c.values[0], 4.0 / 3.0, 1e-10);
    EXPECT_NEAR(c.values[1], 2.0 / 3.0, 1e-10);
    EXPECT_TRUE(picard.lastRecord.convergenceReached);
    EXPECT_NE(out.find(":: Piccard step 1 of 30, top norm = "), std::string::npos) << out;
    EXPECT_NE(out.find(":: Piccard step 1 of 30, bottom norm = "), std::string::npos);
}

TEST(PicardSolver, DivergedBlockEndsTheStepUnconvergedWithoutASolve)
{
    // The top block's residual has exploded from the start: its Newton stops before solving, and
    // so does the Picard iteration.
    Coupled c;
    solve::ElPiccardSolver picard(fem::makeSolverBlockStructure(0, 1), 30, 1e-12, c.subSolvers(1e200), nullptr, nullptr,
                                  nullptr);
    testing::internal::CaptureStdout();
    EXPECT_NO_THROW(picard.solveTimeStep(0, {}));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(":: Newton diverged at step 1 (norm 1.000000e+200)\n"), std::string::npos) << out;
    EXPECT_NE(out.find(":: Piccard diverged at step 1 (norm inf)\n"), std::string::npos) << out;
    EXPECT_EQ(out.find(":: Piccard step 2 of 30"), std::string::npos) << out;
    // The bottom block is still solved once after the top has diverged, but the extra steps and
    // the fresh norm are left out.
    EXPECT_EQ(c.log, (std::vector<std::string>{"solve 0", "solve 1"}));
    EXPECT_FALSE(picard.lastRecord.convergenceReached);
    // The top's Newton stopped at its norm check, so its start value is untouched.
    EXPECT_EQ(c.values[0], 0.0);
}

} // namespace
