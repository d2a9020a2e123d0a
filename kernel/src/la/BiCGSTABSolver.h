#pragma once

#include "la/LinearSolver.h"

namespace la {

// BiCGSTAB preconditioned by an incomplete LU with threshold. Its stopping tolerance is machine
// epsilon, so the iteration status says little: the result is judged by its true residual.
class BiCGSTABSolver : public LinearSolver {
public:
    Eigen::VectorXd solve(const SparseMatrix& a, const Eigen::VectorXd& b) override;
};

} // namespace la
