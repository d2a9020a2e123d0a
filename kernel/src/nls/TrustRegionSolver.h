#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <Eigen/Core>

#include "la/LinearSolver.h"
#include "nls/NewtonSolver.h"
#include "nls/NonlinearProblem.h"

namespace nls {

// How a trust-region step is found: Powell's dog-leg in a region of radius Δ, or
// Levenberg-Marquardt with Nielsen's damping update.
enum class TrustRegionMethod { DogLeg, LevenbergMarquardt };

struct TrustRegionResult {
    std::uint32_t iterations = 0;
    std::vector<double> normHistory;
    double norm = 0.0;
    bool converged = false;
    // F at the start point was not finite or had exploded; nothing was tried.
    bool diverged = false;
    // The last step tried, accepted or not; empty when none was.
    Eigen::VectorXd lastStep;
};

// Minimises ½‖F(x)‖² by trust-region steps. Every iteration tries one candidate; a candidate that
// does not lower ½‖F‖² (one where F or its Jacobian is not finite included) is rejected and the
// region shrinks, or the damping grows. The convergence norm is taken after every iteration at
// the point the iteration ends on.
class TrustRegionSolver {
public:
    using Callback = std::function<void(const Progress&)>;

    // `initialSize` is the first radius Δ for the dog-leg and τ (μ₀ = τ·max diag JᵀJ) for
    // Levenberg-Marquardt.
    TrustRegionSolver(NonlinearProblem& problem, la::LinearSolver& linearSolver, TrustRegionMethod method,
                      std::uint32_t maxIterations, double tolerance, double initialSize);

    void setCallback(Callback callback) { onProgress = std::move(callback); }
    // Evaluates into the given buffers instead of the solver's own; they must outlive the solver.
    void useBuffers(Eigen::VectorXd& residualBuffer, la::SparseMatrix& jacobianMatrix);

    // Iterates from x (evaluated first, so constrained unknowns take their values) until the
    // convergence norm falls below the tolerance or the iterations run out; x is left at the
    // last accepted point.
    TrustRegionResult solve(Eigen::VectorXd& x);

private:
    bool step(Eigen::VectorXd& x, Eigen::VectorXd& tried);
    bool dogLegStep(Eigen::VectorXd& x, Eigen::VectorXd& tried);
    bool marquardtStep(Eigen::VectorXd& x, Eigen::VectorXd& tried);
    // Evaluates x + h into the buffers unless h is negligible; false then.
    bool evaluateCandidate(const Eigen::VectorXd& x, const Eigen::VectorXd& h);
    // ½‖F‖² at x minus that at the candidate; −∞ where the candidate's system is not finite.
    double actualDecrease() const;
    void accept(Eigen::VectorXd& x);
    // Back to the accepted point after a rejected candidate: its residual (and Jacobian) in the
    // buffers again.
    void restoreAccepted();

    NonlinearProblem& problem;
    la::LinearSolver& linearSolver;
    TrustRegionMethod method;
    std::uint32_t maxIterations;
    double tolerance;
    double initialSize;
    Callback onProgress;
    Eigen::VectorXd ownResidual;
    la::SparseMatrix ownJacobian;
    Eigen::VectorXd* negativeResidual = &ownResidual;
    la::SparseMatrix* jacobian = &ownJacobian;

    // At the accepted point: F (kept while candidates are tried in the buffers) and the gradient
    // JᵀF; the candidate.
    Eigen::VectorXd f, g, xNew;
    double delta = 1.0;
    double mu = 0.0;
    double nu = 2.0;
    // JᵀJ at the accepted point, for Levenberg-Marquardt.
    la::SparseMatrix normal;
    // The dog-leg's second Jacobian, swapped with the buffer: the accepted one while a candidate
    // is evaluated. Swaps, no copies, after the one at the start.
    la::SparseMatrix spare;
};

} // namespace nls
