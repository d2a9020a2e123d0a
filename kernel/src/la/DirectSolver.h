#pragma once

#include <memory>

#include "la/LinearSolver.h"
#include "platform/SparseDirectSolver.h"

namespace la {

// The default direct solver. Symmetric positive definite systems go to a supernodal
// Cholesky factorisation, all others to a sparse LU. The symbolic analysis is kept while
// the matrix pattern stays the same, so each Newton step only refactorises numerically.
// Failures are reported as the error codes and texts of the direct solver interface, with the
// library that failed; a singular system as a SingularSystemError.
class DirectSolver : public LinearSolver {
public:
    explicit DirectSolver(bool choleskyAllowed = true);
    ~DirectSolver() override;

    Eigen::VectorXd solve(const SparseMatrix& a, const Eigen::VectorXd& b) override;
    Eigen::VectorXd solveRecurring(const SparseMatrix& a, const Eigen::VectorXd& b) override;

    // Error code of the interface for a factorisation outcome, and the text of a code.
    static int errorCode(platform::SparseSolverStatus status);
    static const char* errorText(int code);

    // Whether the last factorisation of the recurring system was a Cholesky one.
    bool lastSolveUsedCholesky() const;

private:
    struct Factorization;
    Eigen::VectorXd factorizeAndSolve(Factorization& f, const SparseMatrix& a, const Eigen::VectorXd& b);

    bool choleskyAllowed;
    std::unique_ptr<Factorization> recurring;
    std::unique_ptr<Factorization> other;
};

} // namespace la
