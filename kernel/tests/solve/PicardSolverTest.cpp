#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../fem/physics/AnalyticSystem.h"
#include "fem/physics/solvers/NonlinearSolver.h"
#include "input/SimulationParameters.h"
#include "solve/ElPiccardSolver.h"

namespace {

// Two blocks of one unknown each (top and bottom potential) coupled linearly:
// t − b/2 = 1 and b − t/2 = 0, so t = 4/3, b = 2/3.
class CoupledAssembly : public fem::SystemAssembly {
public:
    CoupledAssembly(unsigned block, fem::Dof& solution, std::shared_ptr<solvertest::Matrix> matrix,
                    std::shared_ptr<Eigen::VectorXd> rhs)
        : block(block), solution(solution), matrix(std::move(matrix)), rhs(std::move(rhs))
    {
    }
    void assemble(unsigned, const input::SimulationParameters&) override
    {
        const double t = solution.getBlockSolution(0)[0];
        const double b = solution.getBlockSolution(1)[0];
        *rhs = Eigen::VectorXd::Constant(1, scale * (block == 0 ? -(t - 0.5 * b - 1.0) : -(b - 0.5 * t)));
        *matrix = (scale * Eigen::MatrixXd::Identity(1, 1)).sparseView();
    }
    bool isAssembled() const override { return flag; }
    void setAssembled(bool value) override { flag = value; }

    unsigned block;
    fem::Dof& solution;
    std::shared_ptr<solvertest::Matrix> matrix;
    std::shared_ptr<Eigen::VectorXd> rhs;
    bool flag = false;
    double scale = 1.0;
};

// Logs which operation ran on which block.
class LoggingSolver : public fem::NonlinearSolver {
public:
    using NonlinearSolver::NonlinearSolver;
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
    std::vector<std::string>* log = nullptr;
};

TEST(PicardSolver, SubSolversRunInBlockOrderUntilEveryNormIsBelowTheTolerance)
{
    solvertest::Unknowns u(1, 1);
    u.convergence.tolerance = 1e-12;
    u.convergence.maxIterations = 30;
    std::vector<std::string> log;
    std::vector<std::unique_ptr<fem::NonlinearSolver>> subSolvers;
    for (unsigned b = 0; b < 2; ++b) {
        auto matrix = std::make_shared<solvertest::Matrix>();
        auto rhs = std::make_shared<Eigen::VectorXd>();
        input::LinearSolverParameters lp;
        lp.solverName = "SparseLU";
        auto linear = fem::createLinearSolver(static_cast<int>(b), &u.convergence, lp, u.d, matrix, rhs, nullptr);
        auto solver =
            std::make_unique<LoggingSolver>(static_cast<int>(b), *(*u.structure)[b], u.convergence, u.d, matrix, rhs,
                                            std::make_unique<CoupledAssembly>(b, u.solution(), matrix, rhs),
                                            std::move(linear), nullptr, nullptr, nullptr);
        solver->log = &log;
        subSolvers.push_back(std::move(solver));
    }
    solve::ElPiccardSolver picard(u.structure, 30, 1e-12, std::move(subSolvers), nullptr, nullptr, nullptr);
    testing::internal::CaptureStdout();
    picard.solveTimeStep(0, {});
    const std::string out = testing::internal::GetCapturedStdout();

    // Per Picard step: both solves, both extra steps, then a fresh norm of all but the last.
    const std::vector<std::string> perStep{"solve 0", "solve 1", "step 0", "step 1", "norm 0"};
    ASSERT_EQ(log.size() % perStep.size(), 0u);
    for (std::size_t i = 0; i < log.size(); ++i)
        EXPECT_EQ(log[i], perStep[i % perStep.size()]) << i;
    EXPECT_NEAR(u.solution().getBlockSolution(0)[0], 4.0 / 3.0, 1e-10);
    EXPECT_NEAR(u.solution().getBlockSolution(1)[0], 2.0 / 3.0, 1e-10);
    EXPECT_NE(out.find(":: Piccard step 1 of 30, top norm = "), std::string::npos) << out;
    EXPECT_NE(out.find(":: Piccard step 1 of 30, bottom norm = "), std::string::npos);
}

TEST(PicardSolver, DivergedBlockEndsTheStepUnconvergedWithoutASolve)
{
    // The top block's residual has exploded from the start: its Newton stops before solving, and
    // so does the Picard iteration.
    solvertest::Unknowns u(1, 1);
    u.convergence.maxIterations = 30;
    std::vector<std::string> log;
    std::vector<std::unique_ptr<fem::NonlinearSolver>> subSolvers;
    for (unsigned b = 0; b < 2; ++b) {
        auto matrix = std::make_shared<solvertest::Matrix>();
        auto rhs = std::make_shared<Eigen::VectorXd>();
        input::LinearSolverParameters lp;
        lp.solverName = "SparseLU";
        auto linear = fem::createLinearSolver(static_cast<int>(b), &u.convergence, lp, u.d, matrix, rhs, nullptr);
        auto assembly = std::make_unique<CoupledAssembly>(b, u.solution(), matrix, rhs);
        if (b == 0)
            assembly->scale = 1e200;
        auto solver =
            std::make_unique<LoggingSolver>(static_cast<int>(b), *(*u.structure)[b], u.convergence, u.d, matrix, rhs,
                                            std::move(assembly), std::move(linear), nullptr, nullptr, nullptr);
        solver->log = &log;
        subSolvers.push_back(std::move(solver));
    }
    solve::ElPiccardSolver picard(u.structure, 30, 1e-12, std::move(subSolvers), nullptr, nullptr, nullptr);
    testing::internal::CaptureStdout();
    EXPECT_NO_THROW(picard.solveTimeStep(0, {}));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(":: Newton diverged at step 1 (norm 1.000000e+200)\n"), std::string::npos) << out;
    EXPECT_NE(out.find(":: Piccard diverged at step 1 (norm inf)\n"), std::string::npos) << out;
    EXPECT_EQ(out.find(":: Piccard step 2 of 30"), std::string::npos) << out;
    EXPECT_EQ(log, (std::vector<std::string>{"solve 0", "solve 1"}));
    EXPECT_FALSE(picard.lastRecord.convergenceReached);
    EXPECT_EQ(u.solution().getBlockSolution(0)[0], 0.0);
}

} // namespace
