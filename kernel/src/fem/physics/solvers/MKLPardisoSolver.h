#pragma once

#include <memory>
#include <string>

#include "fem/physics/solvers/LinearSolver.h"
#include "platform/SparseDirectSolver.h"

namespace fem {

// The default direct solver. Symmetric positive definite systems go to a supernodal
// Cholesky factorisation, all others to a sparse LU. The symbolic analysis is kept while
// the matrix pattern stays the same, so each Newton step only refactorises numerically.
// Failures are reported as the error codes and texts of the direct solver interface, with the
// library that failed and, for a singular or non-finite system, its likely cause.
class MKLPardisoSolver : public LinearSolver {
public:
    MKLPardisoSolver(int blockIndex, const input::ConvergenceParameters* convergenceParameters,
                     Discretization& discretization, const std::shared_ptr<SparseMatrix>& matrix,
                     const std::shared_ptr<Eigen::VectorXd>& rightHandSide, SimulationInfo* simulationInfo);
    ~MKLPardisoSolver() override;

    void solve() override;
    Eigen::VectorXd solveSystem(const SparseMatrix& a, const Eigen::VectorXd& b) override;
    Eigen::VectorXd solveStep(const SparseMatrix& a, const Eigen::VectorXd& b) override;

    // Error code of the interface for a factorisation outcome, and the text of a code.
    static int errorCode(platform::SparseSolverStatus status);
    static const char* errorText(int code);

    // Whether the last factorisation of the shared system was a Cholesky one.
    bool lastSolveUsedCholesky() const;

private:
    struct Factorization;
    Eigen::VectorXd factorizeAndSolve(Factorization& f, const SparseMatrix& a, const Eigen::VectorXd& b);
    bool blockHasTemperature() const;

    const Discretization* discretization; // to name the cause of a failed solve
    bool floatingChecked = false;          // the conditions are bound once: judged at the first solve
    std::string floatingCause;
    std::unique_ptr<Factorization> system;
    std::unique_ptr<Factorization> other;
};

} // namespace fem
