#pragma once

#include "fem/physics/solvers/LinearSolver.h"

namespace fem {

// BiCGSTAB preconditioned by an incomplete LU with threshold. Its stopping tolerance is machine
// epsilon, so the iteration status says little: the result is judged by its true residual.
class BiCGSTABSolver : public LinearSolver {
public:
    using LinearSolver::LinearSolver;
    ~BiCGSTABSolver() override;

    void solve() override;
    Eigen::VectorXd solveSystem(const SparseMatrix& a, const Eigen::VectorXd& b) override;
};

} // namespace fem
