#pragma once

#include <Eigen/Core>

#include "nls/NonlinearProblem.h"

namespace nls {

// Solves a x = b. Owns nothing of the system: matrix and right-hand side are the caller's.
class LinearSolver {
public:
    virtual ~LinearSolver() = default;
    virtual Eigen::VectorXd solve(const SparseMatrix& a, const Eigen::VectorXd& b) = 0;
};

} // namespace nls
