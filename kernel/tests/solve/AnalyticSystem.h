#pragma once
// The shared analytic problem as a block solver sees it: a block system whose values are the
// problem's present point.

#include <memory>
#include <string>

#include <Eigen/Core>

#include "../support/AnalyticProblem.h"
#include "input/ConvergenceParameters.h"
#include "la/LinearSolver.h"
#include "solve/BlockSystem.h"

namespace solvertest {

using testsupport::Function;

// The block's values x and the problem they are evaluated in.
struct State {
    Eigen::VectorXd x;
    testsupport::AnalyticProblem problem;
    int evaluations() const { return problem.evaluations(); }
};

class AnalyticSystem : public solve::BlockSystem {
public:
    AnalyticSystem(Function f, State& state) : state(state) { state.problem.function = std::move(f); }

    void evaluate(unsigned, const input::SimulationParameters&, Eigen::VectorXd& x, Eigen::VectorXd& negativeResidual,
                  la::SparseMatrix& jacobian) override
    {
        state.problem.evaluate(x, negativeResidual, jacobian);
        state.x = x;
    }
    Eigen::VectorXd values() const override { return state.x; }
    void store(const Eigen::VectorXd& x) override { state.x = x; }

private:
    State& state;
};

// n unknowns starting at 0, measured by the 2-norm of the residual.
struct Unknowns : State {
    input::ConvergenceParameters convergence;

    explicit Unknowns(int n)
    {
        x = Eigen::VectorXd::Zero(n);
        convergence.type = input::ConvergenceType::AbsoluteResidual;
        convergence.norm = input::NormType::L2;
        convergence.tolerance = 1e-10;
        convergence.maxIterations = 20;
    }

    std::unique_ptr<solve::BlockSystem> system(Function f)
    {
        return std::make_unique<AnalyticSystem>(std::move(f), *this);
    }
    static std::unique_ptr<la::LinearSolver> linearSolver(const std::string& name = "SparseLU")
    {
        return la::createLinearSolver(name);
    }
};

} // namespace solvertest
