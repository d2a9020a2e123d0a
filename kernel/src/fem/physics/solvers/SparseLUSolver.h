#pragma once

#include "fem/physics/solvers/LinearSolver.h"

namespace fem {

// Supernodal sparse LU with the COLAMD column ordering; a failed factorisation is an error.
class SparseLUSolver : public LinearSolver {
public:
    using LinearSolver::LinearSolver;
    ~SparseLUSolver() override;

    void solve() override;
    Eigen::VectorXd solveSystem(const SparseMatrix& a, const Eigen::VectorXd& b) override;
};

} // namespace fem
