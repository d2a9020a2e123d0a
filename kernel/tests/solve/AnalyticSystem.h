#pragma once
// A nonlinear system F(x) = 0 of a few unknowns as a block solver sees it, without a mesh: the
// values and their update are plain vectors, the evaluation writes −F(x) and F'(x) into the
// solver's buffers.

#include <functional>
#include <memory>
#include <string>

#include <Eigen/Core>
#include <Eigen/SparseCore>

#include "input/ConvergenceParameters.h"
#include "la/LinearSolver.h"
#include "solve/BlockSystem.h"

namespace solvertest {

// F(x) into f and its Jacobian into j (dense; zeros are dropped).
using Function = std::function<void(const Eigen::VectorXd& x, Eigen::VectorXd& f, Eigen::MatrixXd& j)>;

// The block's values x, their last update dx, and the number of evaluations.
struct State {
    Eigen::VectorXd x, dx;
    int evaluations = 0;
};

class AnalyticSystem : public solve::BlockSystem {
public:
    AnalyticSystem(Function f, State& state) : function(std::move(f)), state(state) {}

    void evaluate(Eigen::VectorXd& x, Eigen::VectorXd& negativeResidual, nls::SparseMatrix& jacobian) override
    {
        evaluateAt(x, negativeResidual, jacobian);
    }
    void evaluateAt(const Eigen::VectorXd& x, Eigen::VectorXd& negativeResidual, nls::SparseMatrix& jacobian) override
    {
        state.x = x;
        Eigen::VectorXd f(x.size());
        Eigen::MatrixXd j(x.size(), x.size());
        function(x, f, j);
        negativeResidual = -f;
        jacobian = j.sparseView(1.0, 0.0);
        jacobian.makeCompressed();
        ++state.evaluations;
    }
    void returnTo(const Eigen::VectorXd& x) override { state.x = x; }
    Eigen::VectorXd values() const override { return state.x; }
    void store(const Eigen::VectorXd& x) override { state.x = x; }
    Eigen::VectorXd update() const override { return state.dx; }
    void storeUpdate(const Eigen::VectorXd& step) override { state.dx = step; }

private:
    Function function;
    State& state;
};

// n unknowns starting at 0, measured by the 2-norm of the residual.
struct Unknowns : State {
    input::ConvergenceParameters convergence;

    explicit Unknowns(int n)
    {
        x = Eigen::VectorXd::Zero(n);
        dx = Eigen::VectorXd::Zero(n);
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
