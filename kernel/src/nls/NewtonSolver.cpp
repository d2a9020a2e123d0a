#include "nls/NewtonSolver.h"

#include <cmath>
#include <limits>

namespace nls {

namespace {

// A residual beyond this comes from a law evaluated far outside its range; its Jacobian then
// spans more orders of magnitude than a factorisation can resolve.
constexpr double explodedResidual = 1e100;

// Cuts of a Newton step before the full step is taken after all. A cut after a finite trial
// point halves the step; one after a point where the system is not finite divides it by 16, since
// an update that overflows an exponential law can be many orders of magnitude too long.
constexpr int maxHalvings = 10;
constexpr int maxOverflowCuts = 20;

} // namespace

NewtonSolver::NewtonSolver(NonlinearProblem& problem_, la::LinearSolver& linearSolver_, std::uint32_t maxIterations_,
                           double tolerance_)
    : problem(problem_), linearSolver(linearSolver_), maxIterations(maxIterations_), tolerance(tolerance_)
{
}

void NewtonSolver::useBuffers(Eigen::VectorXd& residualBuffer, la::SparseMatrix& jacobianMatrix)
{
    negativeResidual = &residualBuffer;
    jacobianBuffer = &jacobianMatrix;
}

void NewtonSolver::evaluate(Eigen::VectorXd& x) { problem.evaluate(x, *negativeResidual, *jacobianBuffer); }

void NewtonSolver::report(Progress::Kind kind, std::uint32_t iteration, double norm) const
{
    if (onProgress)
        onProgress(Progress{kind, iteration, norm});
}

bool NewtonSolver::systemFinite() const { return isFinite(*negativeResidual, *jacobianBuffer); }

// The system at x is evaluated on entry. Returns false when no finite point was found (x is then
// the last one tried).
bool NewtonSolver::dampedStep(Eigen::VectorXd& x, Eigen::VectorXd& step)
{
    const double startNorm = residualNorm(*negativeResidual);
    const Eigen::VectorXd start = x;
    const Eigen::VectorXd fullStep = linearSolver.solveRecurring(*jacobianBuffer, *negativeResidual);
    // After a full step the next one is mostly taken as well: its Jacobian comes with it. After
    // the first or a damped step each trial point is judged on its residual, and only the point
    // taken is assembled with its Jacobian.
    const bool fullWithJacobian = lastStepFull;
    lastStepFull = false;
    step = fullStep;
    x = start + fullStep;
    if (fullWithJacobian)
        evaluate(x);
    else
        problem.evaluateResidual(x, *negativeResidual);
    const double fullNorm = residualNorm(*negativeResidual);
    bool fullFinite = std::isfinite(fullNorm) && (fullWithJacobian ? systemFinite() : negativeResidual->allFinite());
    // The full step whenever it lowers the residual: a run that converges that way stays as it is.
    if (fullFinite && fullNorm < startNorm) {
        if (!fullWithJacobian)
            evaluate(x);
        fullFinite = systemFinite();
        if (fullFinite) {
            lastStepFull = true;
            return true;
        }
    }

    // Shorter steps on their residual alone; the buffers keep what the full point needs when
    // none of them helps.
    const Eigen::VectorXd fullPoint = x;
    const Eigen::VectorXd fullResidual = fullFinite ? *negativeResidual : Eigen::VectorXd();
    double factor = 1.0;
    bool lastFinite = fullFinite;
    double lastNorm = fullNorm;
    for (int halvings = 0, overflowCuts = 0; halvings < maxHalvings && overflowCuts < maxOverflowCuts;) {
        if (lastFinite) {
            factor *= 0.5;
            ++halvings;
        } else {
            factor *= 0.0625;
            ++overflowCuts;
        }
        step = factor * fullStep;
        x = start + step;
        problem.evaluateResidual(x, *negativeResidual);
        const double trial = residualNorm(*negativeResidual);
        bool finite = std::isfinite(trial) && negativeResidual->allFinite();
        if (finite && trial < startNorm) {
            evaluate(x);
            if (systemFinite())
                return true;
            finite = false;
        }
        // A shorter step that lowers the residual no more than the longer one: the residual does
        // not fall towards the start point along the step (at the rounding floor, say), so
        // shortening it further cannot help.
        if (finite && lastFinite && !(trial < lastNorm))
            break;
        lastFinite = finite;
        lastNorm = trial;
    }
    if (!fullFinite)
        return false;
    // The full step stands.
    x = fullPoint;
    step = fullStep;
    if (!fullWithJacobian) {
        evaluate(x);
        return systemFinite();
    }
    *negativeResidual = fullResidual;
    return true;
}

NewtonResult NewtonSolver::solve(Eigen::VectorXd& x)
{
    NewtonResult result;
    lastStepFull = false;
    for (std::uint32_t i = 1; i <= maxIterations; ++i) {
        result.iterations = i;
        // After a step the system at x is already evaluated.
        if (i == 1)
            evaluate(x);
        // A system that is not finite, or whose residual has exploded, has no usable Newton step:
        // stop before the linear solver sees it.
        const double startNorm = residualNorm(*negativeResidual);
        const bool startFinite = isFinite(*negativeResidual, *jacobianBuffer);
        // Damped steps never reach a point where the system is not finite, so such a start point
        // comes from the problem itself.
        if (!startFinite && i == 1) {
            result.iterations = 0;
            result.nonFiniteStart = true;
            return result;
        }
        if (startFinite && startNorm > explodedResidual) {
            result.norm = startNorm;
            result.normHistory.push_back(result.norm);
            result.diverged = true;
            report(Progress::Kind::Exploded, i, result.norm);
            break;
        }
        const bool finite = startFinite && dampedStep(x, result.lastStep);
        result.norm =
            finite ? problem.convergenceNorm(x, result.lastStep, *negativeResidual) : residualNorm(*negativeResidual);
        if (!finite || !std::isfinite(result.norm)) {
            if (std::isfinite(result.norm))
                result.norm = std::numeric_limits<double>::infinity();
            result.diverged = true;
            result.normHistory.push_back(result.norm);
            report(Progress::Kind::NotFinite, i, result.norm);
            break;
        }
        report(Progress::Kind::Step, i, result.norm);
        result.normHistory.push_back(result.norm);
        if (tolerance > result.norm) {
            result.converged = true;
            break;
        }
    }
    return result;
}

} // namespace nls
