#pragma once

#include "la/LinearSolver.h"

namespace la {

// Supernodal sparse LU with the COLAMD column ordering; a failed factorisation is an error.
class SparseLUSolver : public LinearSolver {
public:
    Eigen::VectorXd solve(const SparseMatrix& a, const Eigen::VectorXd& b) override;
};

} // namespace la
