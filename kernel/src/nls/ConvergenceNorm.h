#pragma once

#include <Eigen/Core>

namespace nls {

// The norm a convergence measure is taken in; the values are those of the input's norm type.
enum class Norm : int { L1 = 0, L2 = 1, LMax = 2, RMS = 3 };

// What is measured: the residual or the update, absolute or relative to the solution. The values
// are those of the input's convergence type.
enum class Measure : int { AbsoluteResidual = 0, RelativeResidual = 1, AbsoluteUpdate = 2, RelativeUpdate = 3 };

// The norm of one vector; 0 for an empty one. The 2-norm falls back to a scaled sum where the
// squares of finite entries overflow.
double vectorNorm(Norm norm, const Eigen::Ref<const Eigen::VectorXd>& v);

// The convergence measure of a Newton step: the norm of the residual or of the update, relative
// ones divided by the norm of the solution unless that is (nearly) zero.
double convergenceNorm(Norm norm, Measure measure, const Eigen::Ref<const Eigen::VectorXd>& residual,
                       const Eigen::Ref<const Eigen::VectorXd>& update,
                       const Eigen::Ref<const Eigen::VectorXd>& solution);

} // namespace nls
