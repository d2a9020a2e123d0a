#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <Eigen/Core>

#include "la/LinearSolver.h"
#include "nls/NonlinearProblem.h"

namespace nls {

// One line of progress: after an accepted step (Step), when the iteration reached a point where
// the system is not finite (NotFinite), or when the residual at the start of a step had exploded
// (Exploded). `norm` is the convergence norm, the residual norm, or infinity.
struct Progress {
    enum class Kind { Step, NotFinite, Exploded };
    Kind kind;
    std::uint32_t iteration;
    double norm;
};

struct NewtonResult {
    std::uint32_t iterations = 0;
    std::vector<double> normHistory;
    double norm = 0.0;
    bool converged = false;
    // The iteration reached a point where the system is not finite and no step back from it
    // helped, or the residual exploded.
    bool diverged = false;
    // The start point itself was not finite; nothing was solved.
    bool nonFiniteStart = false;
    // The last step taken or tried; empty when no step was solved.
    Eigen::VectorXd lastStep;
};

// Newton iteration with a damped step: a full step that does not lower the residual is cut back
// until one does; when none does, or a cut lowers it no more than the longer step, the full step
// stands if its system is finite. Trial points are judged on their residual
// (NonlinearProblem::evaluateResidual); the Jacobian is assembled at the point taken, once.
class NewtonSolver {
public:
    using Callback = std::function<void(const Progress&)>;

    NewtonSolver(NonlinearProblem& problem, la::LinearSolver& linearSolver, std::uint32_t maxIterations,
                 double tolerance);

    void setCallback(Callback callback) { onProgress = std::move(callback); }

    // Iterates from x until the convergence norm falls below the tolerance, the iterations run
    // out or the iteration diverges; x is left at the last point evaluated. The residual and
    // Jacobian buffers then belong to that point.
    NewtonResult solve(Eigen::VectorXd& x);

    // The buffers the problem is evaluated into; one of each per solver.
    Eigen::VectorXd& residual() { return *negativeResidual; }
    la::SparseMatrix& jacobian() { return *jacobianBuffer; }
    // Evaluates into the given buffers instead of the solver's own (a caller that keeps the
    // system elsewhere); they must outlive the solver.
    void useBuffers(Eigen::VectorXd& residualBuffer, la::SparseMatrix& jacobianMatrix);

private:
    bool dampedStep(Eigen::VectorXd& x, Eigen::VectorXd& step);
    bool systemFinite() const;
    void evaluate(Eigen::VectorXd& x);
    void report(Progress::Kind kind, std::uint32_t iteration, double norm) const;

    NonlinearProblem& problem;
    la::LinearSolver& linearSolver;
    std::uint32_t maxIterations;
    double tolerance;
    Callback onProgress;
    Eigen::VectorXd ownResidual;
    la::SparseMatrix ownJacobian;
    Eigen::VectorXd* negativeResidual = &ownResidual;
    la::SparseMatrix* jacobianBuffer = &ownJacobian;
    // Whether the last step was the full Newton step.
    bool lastStepFull = false;
};

} // namespace nls
