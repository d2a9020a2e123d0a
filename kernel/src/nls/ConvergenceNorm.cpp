#include "nls/ConvergenceNorm.h"

#include <cmath>

namespace nls {

namespace {

// Below this a denominator counts as zero and the absolute value is returned instead.
constexpr double relativeFloor = 2.220446049250313e-14;

double over(double a, double b) { return b > relativeFloor ? a / b : a; }

// The residual is measured with the overflow guard, the update and solution as they come.
double plainNorm(Norm norm, const Eigen::Ref<const Eigen::VectorXd>& v)
{
    if (v.size() == 0)
        return 0.0;
    switch (norm) {
    case Norm::L2: return v.norm();
    case Norm::RMS: return std::sqrt(v.squaredNorm() / static_cast<double>(v.size()));
    default: return vectorNorm(norm, v);
    }
}

} // namespace

double vectorNorm(Norm norm, const Eigen::Ref<const Eigen::VectorXd>& v)
{
    if (v.size() == 0)
        return 0.0;
    switch (norm) {
    case Norm::L1: return v.lpNorm<1>();
    case Norm::LMax: return v.lpNorm<Eigen::Infinity>();
    case Norm::RMS: return std::sqrt(v.squaredNorm() / static_cast<double>(v.size()));
    case Norm::L2: break;
    }
    const double value = v.norm();
    // Squares of finite entries can overflow where the norm itself does not.
    return std::isfinite(value) || !v.allFinite() ? value : v.stableNorm();
}

double convergenceNorm(Norm norm, Measure measure, const Eigen::Ref<const Eigen::VectorXd>& residual,
                       const Eigen::Ref<const Eigen::VectorXd>& update,
                       const Eigen::Ref<const Eigen::VectorXd>& solution)
{
    switch (measure) {
    case Measure::AbsoluteResidual: return vectorNorm(norm, residual);
    case Measure::RelativeResidual: return over(vectorNorm(norm, residual), plainNorm(norm, solution));
    case Measure::AbsoluteUpdate: return plainNorm(norm, update);
    case Measure::RelativeUpdate: break;
    }
    return over(plainNorm(norm, update), plainNorm(norm, solution));
}

} // namespace nls
