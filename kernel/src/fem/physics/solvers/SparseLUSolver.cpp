/*
 * Solves sparse systems by a fresh LU factorisation on each call, keeping no factors in between.
 * solve() takes the stored matrix and right-hand side and passes the result to storeUpdate;
 * solveSystem takes any system and returns its solution.
 */
#include "fem/physics/solvers/SparseLUSolver.h"

#include <stdexcept>

#include <Eigen/OrderingMethods>
#include <Eigen/SparseLU>

namespace fem {

SparseLUSolver::~SparseLUSolver() = default;

void SparseLUSolver::solve() { storeUpdate(solveSystem(*matrix, *rightHandSide)); }

Eigen::VectorXd SparseLUSolver::solveSystem(const SparseMatrix& a, const Eigen::VectorXd& b) {
    Eigen::SparseLU<SparseMatrix, Eigen::COLAMDOrdering<int>> lu;
    // Finds the column ordering from the sparsity pattern, which factorize needs.
    lu.analyzePattern(a);
    lu.factorize(a);
    if (lu.info() != Eigen::Success)
        throw std::runtime_error("SparseLU solver: Error during factorization (" + lu.lastErrorMessage() + ")");
    Eigen::VectorXd x = lu.solve(b);
    if (lu.info() != Eigen::Success)
        throw std::runtime_error("SparseLU solver: Error during solve (" + lu.lastErrorMessage() + ")");
    return x;
}

} // namespace fem
