/*
 * Solves a sparse system iteratively, then measures the residual itself and throws a runtime_error
 * naming the reason unless the result is finite and accurate enough.
 */
#include "la/BiCGSTABSolver.h"

#include <sstream>
#include <stdexcept>

#include <Eigen/IterativeLinearSolvers>

namespace la {

namespace {

// A result whose true relative residual exceeds this is refused.
constexpr double acceptedResidual = 1e-8;

} // namespace

Eigen::VectorXd BiCGSTABSolver::solve(const SparseMatrix& a, const Eigen::VectorXd& b)
{
    Eigen::BiCGSTAB<SparseMatrix, Eigen::IncompleteLUT<double, int>> solver;
    solver.preconditioner().setDroptol(1e-12);
    solver.preconditioner().setFillfactor(10);
    solver.setMaxIterations(1000);
    solver.setTolerance(2.220446049250313e-16);
    solver.compute(a);
    Eigen::VectorXd x = solver.solve(b);

    std::ostringstream status;
    if (!x.allFinite()) {
        status << "non-finite result";
    } else {
        const double bNorm = b.norm();
        const double residual = (b - a * x).norm();
        // With b = 0 there is no scale to divide by, so the absolute residual is tested. For a
        // norm of b of 200, a residual of 1e-6 gives 5e-9 and passes.
        const double relative = bNorm > 0.0 ? residual / bNorm : residual;
        // Negated so that a NaN residual is refused too.
        if (!(relative <= acceptedResidual))
            status << "relative residual " << relative << " above " << acceptedResidual << " after "
                   << solver.iterations() << " iterations";
    }
    if (!status.str().empty())
        throw std::runtime_error("BiCGSTAB solver: Error during solve (" + status.str() + ")");
    return x;
}

} // namespace la
