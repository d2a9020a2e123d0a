#pragma once

#include <Eigen/Core>

#include "input/ConvergenceParameters.h"

namespace solve {

// The input's convergence measure of a block: its norm of the residual or of the update, the
// relative forms against the block's values. A norm or type outside the four known ones is
// refused (std::invalid_argument, logged).
double blockConvergenceNorm(const input::ConvergenceParameters& parameters,
                            const Eigen::Ref<const Eigen::VectorXd>& residual,
                            const Eigen::Ref<const Eigen::VectorXd>& update,
                            const Eigen::Ref<const Eigen::VectorXd>& solution);

} // namespace solve
