#pragma once

#include <string>

#include <Eigen/Core>
#include <Eigen/SparseCore>

namespace fem {

class Discretization;

// Causes a direct solver can name when a system of one solver block cannot be solved.

// The electrodes of the block whose potential no Dirichlet or Robin node holds, as
// "the top electrode", "the bottom electrode" or both; empty when every one is held.
std::string electrodesWithoutFixedPotential(const Discretization& discretization, int blockIndex);

// The likely cause of a singular system: an electrode whose potential nothing fixes.
std::string singularSystemCause(const Discretization& discretization, int blockIndex);

// For a device of two sheets none of which a Dirichlet or Robin node holds, the text of the
// singular system this always gives (the coupling fixes only the voltage between them); otherwise
// empty. One sheet alone may be held by its coupling law and is not judged here.
std::string floatingDeviceCause(const Discretization& discretization);

// Empty when every entry of a and b is finite; otherwise where the first non-finite entry
// sits (matrix or right-hand side, electrode, quantity, node) and the term that produced it.
std::string describeNonFiniteEntry(const Discretization& discretization, int blockIndex,
                                   const Eigen::SparseMatrix<double, Eigen::ColMajor, int>& a,
                                   const Eigen::VectorXd& b);

} // namespace fem
