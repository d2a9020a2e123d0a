#pragma once

#include <Eigen/SparseCore>

namespace la {

// The sparse matrix of every system the kernel assembles and solves: column-major, int indices.
using SparseMatrix = Eigen::SparseMatrix<double, Eigen::ColMajor, int>;

} // namespace la
