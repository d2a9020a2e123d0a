#include "nls/TrustRegionSolver.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace nls {

namespace {

// A step shorter than this relative to x changes nothing.
constexpr double negligibleStep = 1e-15;
// A residual beyond this comes from a law evaluated far outside its range.
constexpr double explodedResidual = 1e100;

} // namespace

TrustRegionSolver::TrustRegionSolver(NonlinearProblem& problem_, la::LinearSolver& linearSolver_,
                                     TrustRegionMethod method_, std::uint32_t maxIterations_, double tolerance_,
                                     double initialSize_)
    : problem(problem_), linearSolver(linearSolver_), method(method_), maxIterations(maxIterations_),
      tolerance(tolerance_), initialSize(initialSize_)
{
}

void TrustRegionSolver::useBuffers(Eigen::VectorXd& residualBuffer, la::SparseMatrix& jacobianMatrix)
{
    negativeResidual = &residualBuffer;
    jacobian = &jacobianMatrix;
}

bool TrustRegionSolver::evaluateCandidate(const Eigen::VectorXd& x, const Eigen::VectorXd& h)
{
    if (h.norm() <= negligibleStep * (x.norm() + negligibleStep))
        return false;
    xNew = x + h;
    // The dog-leg needs the Jacobian at x again after a rejection: it stays in the spare while
    // the candidate is assembled into the other one, which holds the same pattern.
    if (method == TrustRegionMethod::DogLeg)
        jacobian->swap(spare);
    // Constrained unknowns of a step are 0, so the candidate comes back as it went in.
    problem.evaluate(xNew, *negativeResidual, *jacobian);
    return true;
}

double TrustRegionSolver::actualDecrease() const
{
    if (!isFinite(*negativeResidual, *jacobian))
        return -std::numeric_limits<double>::infinity();
    return 0.5 * f.squaredNorm() - 0.5 * negativeResidual->squaredNorm();
}

void TrustRegionSolver::accept(Eigen::VectorXd& x)
{
    x = xNew;
    f = -*negativeResidual;
    g = jacobian->transpose() * f;
}

bool TrustRegionSolver::dogLegStep(Eigen::VectorXd& x, Eigen::VectorXd& tried)
{
    const la::SparseMatrix& J = *jacobian;
    const Eigen::VectorXd jg = J * g;
    const double alpha = g.squaredNorm() / jg.squaredNorm();
    const Eigen::VectorXd hsd = -alpha * g;
    const Eigen::VectorXd hgn = linearSolver.solve(J, Eigen::VectorXd(-f));
    Eigen::VectorXd& hdl = tried;
    if (delta > hgn.norm()) {
        hdl = hgn;
    } else if (hsd.norm() >= delta) {
        hdl = (delta / hsd.norm()) * hsd;
    } else {
        const Eigen::VectorXd& a = hsd;
        const Eigen::VectorXd ba = hgn - a;
        const double c = a.dot(ba);
        const double d = ba.squaredNorm();
        const double r = delta * delta - a.squaredNorm();
        const double root = std::sqrt(c * c + d * r);
        const double beta = c <= 0 ? (-c + root) / d : r / (c + root);
        hdl = a + beta * ba;
    }
    // The model's prediction needs the Jacobian at x, which the candidate overwrites.
    const Eigen::VectorXd predicted = f + J * hdl;
    if (!evaluateCandidate(x, hdl))
        return false;
    const double rho = actualDecrease() / (0.5 * f.squaredNorm() - 0.5 * predicted.squaredNorm());
    const bool accepted = rho > 0;
    const double length = hdl.norm();
    if (accepted)
        accept(x);
    if (rho > 0.75)
        delta = std::max(delta, 3 * length);
    else if (rho < 0.25)
        delta = delta / 2;
    if (!accepted)
        restoreAccepted();
    return accepted;
}

bool TrustRegionSolver::marquardtStep(Eigen::VectorXd& x, Eigen::VectorXd& tried)
{
    la::SparseMatrix identity(normal.rows(), normal.cols());
    identity.setIdentity();
    const la::SparseMatrix m = normal + mu * identity;
    tried = linearSolver.solve(m, Eigen::VectorXd(-g));
    const Eigen::VectorXd& h = tried;
    if (!evaluateCandidate(x, h))
        return false;
    const double rho = actualDecrease() / (0.5 * h.dot(mu * h - g));
    if (rho > 0) {
        accept(x);
        normal = la::SparseMatrix(jacobian->transpose() * *jacobian);
        const double t = 2 * rho - 1;
        mu = mu * std::max(1.0 / 3.0, 1.0 - t * t * t);
        nu = 2;
        return true;
    }
    mu = mu * nu;
    nu = 2 * nu;
    // Only F, the gradient and JᵀJ at x are needed next.
    restoreAccepted();
    return false;
}

void TrustRegionSolver::restoreAccepted()
{
    *negativeResidual = -f;
    if (method == TrustRegionMethod::DogLeg)
        jacobian->swap(spare);
}

bool TrustRegionSolver::step(Eigen::VectorXd& x, Eigen::VectorXd& tried)
{
    return method == TrustRegionMethod::DogLeg ? dogLegStep(x, tried) : marquardtStep(x, tried);
}

TrustRegionResult TrustRegionSolver::solve(Eigen::VectorXd& x)
{
    TrustRegionResult result;
    problem.evaluate(x, *negativeResidual, *jacobian);
    f = -*negativeResidual;
    g = jacobian->transpose() * f;
    if (method == TrustRegionMethod::DogLeg) {
        delta = initialSize;
        spare = *jacobian;
    } else {
        nu = 2;
        normal = la::SparseMatrix(jacobian->transpose() * *jacobian);
        // A missing diagonal entry counts as 0.
        double largest = 0;
        for (Eigen::Index i = 0; i < normal.rows(); ++i)
            largest = std::max(largest, normal.coeff(i, i));
        mu = initialSize * largest;
    }
    // Without a finite F and Jacobian at the start, or with an exploded F, there is no step to
    // take: stop before the linear solver sees the system.
    const double startNorm =
        isFinite(*negativeResidual, *jacobian) ? f.stableNorm() : std::numeric_limits<double>::infinity();
    if (!(startNorm <= explodedResidual)) {
        result.iterations = 1;
        result.norm = startNorm;
        result.normHistory.push_back(startNorm);
        result.diverged = true;
        if (onProgress)
            onProgress(Progress{Progress::Kind::Exploded, 1, startNorm});
        return result;
    }
    for (std::uint32_t i = 1; i <= maxIterations; ++i) {
        result.iterations = i;
        step(x, result.lastStep);
        result.norm = problem.convergenceNorm(x, result.lastStep, *negativeResidual);
        if (onProgress)
            onProgress(Progress{Progress::Kind::Step, i, result.norm});
        result.normHistory.push_back(result.norm);
        if (tolerance > result.norm) {
            result.converged = true;
            break;
        }
    }
    return result;
}

} // namespace nls
