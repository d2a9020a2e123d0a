#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include <Eigen/Core>
#include <Eigen/SparseCore>

#include "la/SparseMatrix.h"

namespace la {

// Solves a x = b. Owns nothing of the system: matrix and right-hand side are the caller's.
class LinearSolver {
public:
    virtual ~LinearSolver() = default;
    virtual Eigen::VectorXd solve(const SparseMatrix& a, const Eigen::VectorXd& b) = 0;
    // The same for the caller's recurring system (a Newton matrix, refilled with new values in
    // the same pattern): a solver that keeps an analysis keeps this one apart from the systems
    // of solve(), so that neither undoes the other's.
    virtual Eigen::VectorXd solveRecurring(const SparseMatrix& a, const Eigen::VectorXd& b) { return solve(a, b); }
};

// A factorisation that met a zero pivot or a non-positive one: the system is singular (or
// nearly so), which a caller that knows the model may explain.
class SingularSystemError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "BiCGSTAB" and "SparseLU" (exactly) select those solvers; any other name the direct solver.
// Without `choleskyAllowed` the direct solver factorises every system by LU.
std::unique_ptr<LinearSolver> createLinearSolver(const std::string& name, bool choleskyAllowed = true);

} // namespace la
