#include "la/SparseLUSolver.h"

#include <stdexcept>

#include <Eigen/OrderingMethods>
#include <Eigen/SparseLU>

namespace la {

namespace {

// Bound on the true relative residual of a direct solve.
constexpr double acceptedResidual = 1e-6;

} // namespace

Eigen::VectorXd SparseLUSolver::solve(const SparseMatrix& a, const Eigen::VectorXd& b)
{
    Eigen::SparseLU<SparseMatrix, Eigen::COLAMDOrdering<int>> lu;
    lu.analyzePattern(a);
    lu.factorize(a);
    if (lu.info() != Eigen::Success)
        throw std::runtime_error("SparseLU solver: Error during factorization (" + lu.lastErrorMessage() + ")");
    Eigen::VectorXd x = lu.solve(b);
    if (lu.info() != Eigen::Success)
        throw std::runtime_error("SparseLU solver: Error during solve (" + lu.lastErrorMessage() + ")");
    // A pivot that is zero only up to rounding passes the factorisation; the result then misses b.
    if (!x.allFinite())
        throw std::runtime_error("SparseLU solver: Error during solve (non-finite result)");
    if (!((a * x - b).norm() <= acceptedResidual * b.norm()))
        throw std::runtime_error("SparseLU solver: Error during solve (matrix numerically singular)");
    return x;
}

} // namespace la
