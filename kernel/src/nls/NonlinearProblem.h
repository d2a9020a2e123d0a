#pragma once

#include <Eigen/Core>
#include <Eigen/SparseCore>

#include "la/LinearSolver.h"

namespace nls {

// A system F(x) = 0 as the nonlinear solvers see it: no mesh, no model, only vectors and a
// sparse Jacobian. The solvers own the buffers they pass in and reuse them at every point.
class NonlinearProblem {
public:
    virtual ~NonlinearProblem() = default;

    // Sets the constrained unknowns of x to their prescribed values, then fills
    // negativeResidual with -F(x) (0 in constrained rows) and jacobian with F'(x) (identity rows
    // for constrained unknowns). x comes back as the point that was evaluated. What the problem
    // keeps of a point is its own business: the solvers hold their iterate in x.
    virtual void evaluate(Eigen::VectorXd& x, Eigen::VectorXd& negativeResidual, la::SparseMatrix& jacobian) = 0;

    // -F(x) alone into negativeResidual, x coming back as for evaluate, for a trial point whose
    // Jacobian may never be needed; the caller's Jacobian is left as it is. By default the full
    // evaluation into a matrix of its own.
    virtual void evaluateResidual(Eigen::VectorXd& x, Eigen::VectorXd& negativeResidual);

    // The measure compared with the tolerance after the step `step` that led to x, whose
    // negative residual is given. The 2-norm of the residual unless the problem says otherwise.
    virtual double convergenceNorm(const Eigen::VectorXd& x, const Eigen::VectorXd& step,
                                   const Eigen::VectorXd& negativeResidual);
};

// The 2-norm of a residual; 0 for an empty one.
double residualNorm(const Eigen::VectorXd& residual);

// Whether residual and Jacobian hold finite numbers only: a linear solve of anything else cannot
// give a usable step.
bool isFinite(const Eigen::VectorXd& residual, const la::SparseMatrix& jacobian);

} // namespace nls
