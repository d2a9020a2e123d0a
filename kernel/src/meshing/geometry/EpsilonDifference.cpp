/*
 * Measures the gap between two doubles in double epsilons, settling NaN, infinities and opposite
 * signs before any division.
 */
#include "meshing/geometry/EpsilonDifference.h"

#include <cmath>
#include <limits>

namespace meshing {

double epsilonDifference(double a, double b)
{
    constexpr double maxDouble = std::numeric_limits<double>::max();
    constexpr double eps = std::numeric_limits<double>::epsilon();
    constexpr double minNormal = std::numeric_limits<double>::min();
    if (std::isnan(a) || std::isnan(b)) {
        return maxDouble;
    }
    const bool infA = std::isinf(a);
    const bool infB = std::isinf(b);
    if (infA || infB) {
        if (infA && infB && std::signbit(a) == std::signbit(b)) {
            return 0.0;
        }
        return maxDouble;
    }
    if (a != 0.0 && b != 0.0 && ((a < 0.0) != (b < 0.0))) {
        return maxDouble;
    }
    // Raising zeros and subnormals to the smallest normal value keeps both divisors nonzero; 0
    // against a subnormal gives 0.
    const double absA = std::max(std::fabs(a), minNormal);
    const double absB = std::max(std::fabs(b), minNormal);
    const double rel = std::max(std::fabs((absA - absB) / absA), std::fabs((absA - absB) / absB));
    // Beyond this bound rel / eps would overflow; an infinite rel also stops here.
    if (rel > maxDouble * eps) {
        return maxDouble;
    }
    return rel / eps;
}

} // namespace meshing
