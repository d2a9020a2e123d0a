#pragma once
// One analytic system F(x) = 0 of a few unknowns, without a mesh, for the nonlinear solvers (as
// an nls problem) and the block solvers (as a block system), with the systems the tests share and
// a dense linear solver.

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include <Eigen/Dense>
#include <Eigen/SparseCore>

#include "la/LinearSolver.h"
#include "nls/NonlinearProblem.h"

namespace testsupport {

// F(x) into f and its dense Jacobian into j (zeros are dropped when it is made sparse).
using Function = std::function<void(const Eigen::VectorXd& x, Eigen::VectorXd& f, Eigen::MatrixXd& j)>;

// F and its Jacobian at x; `constrained` unknowns are held at their values (0 residual, identity
// row), as Dirichlet values are. Every point evaluated is kept, so is the last one.
struct AnalyticProblem : nls::NonlinearProblem {
    Function function;
    std::vector<std::pair<int, double>> constrained;
    std::vector<Eigen::VectorXd> points;

    AnalyticProblem() = default;
    explicit AnalyticProblem(Function f) : function(std::move(f)) {}

    // Full evaluations and residual-only ones apart.
    int full = 0;
    int residualOnly = 0;

    int evaluations() const { return static_cast<int>(points.size()); }

    void evaluate(Eigen::VectorXd& x, Eigen::VectorXd& negativeResidual, la::SparseMatrix& jacobian) override
    {
        ++full;
        evaluateInto(x, negativeResidual, jacobian);
    }
    void evaluateResidual(Eigen::VectorXd& x, Eigen::VectorXd& negativeResidual) override
    {
        ++residualOnly;
        la::SparseMatrix unused;
        evaluateInto(x, negativeResidual, unused);
    }
    void evaluateInto(Eigen::VectorXd& x, Eigen::VectorXd& negativeResidual, la::SparseMatrix& jacobian)
    {
        for (const auto& [i, value] : constrained)
            x[i] = value;
        points.push_back(x);
        Eigen::VectorXd f(x.size());
        Eigen::MatrixXd j(x.size(), x.size());
        function(x, f, j);
        for (const auto& [i, value] : constrained) {
            f[i] = 0.0;
            j.row(i).setZero();
            j(i, i) = 1.0;
        }
        negativeResidual = -f;
        jacobian = j.sparseView(1.0, 0.0);
        jacobian.makeCompressed();
    }
};

// Dense LU; counts its solves and whether it was ever given a system that is not finite.
struct DenseSolver : la::LinearSolver {
    int solves = 0;
    bool sawNonFinite = false;
    Eigen::VectorXd solve(const la::SparseMatrix& a, const Eigen::VectorXd& b) override
    {
        ++solves;
        sawNonFinite = sawNonFinite || !nls::isFinite(b, a);
        return Eigen::MatrixXd(a).partialPivLu().solve(b);
    }
};

// x0² + x1² = 4 and x0 = x1: the root (√2, √2).
inline void circleAndDiagonal(const Eigen::VectorXd& x, Eigen::VectorXd& f, Eigen::MatrixXd& j)
{
    f << x[0] * x[0] + x[1] * x[1] - 4.0, x[0] - x[1];
    j << 2.0 * x[0], 2.0 * x[1], 1.0, -1.0;
}

// Independent atan(xᵢ) = 0: a full Newton step from 3 overshoots to about −9.5.
inline void arctan(const Eigen::VectorXd& x, Eigen::VectorXd& f, Eigen::MatrixXd& j)
{
    j.setZero();
    for (Eigen::Index i = 0; i < x.size(); ++i) {
        f[i] = std::atan(x[i]);
        j(i, i) = 1.0 / (1.0 + x[i] * x[i]);
    }
}

// log(x) = 0, undefined for x ≤ 0: the root 1.
inline void logarithm(const Eigen::VectorXd& x, Eigen::VectorXd& f, Eigen::MatrixXd& j)
{
    f[0] = std::log(x[0]);
    j(0, 0) = 1.0 / x[0];
}

} // namespace testsupport
