/*
 * Measures the relative gap of two doubles in machine epsilons; a NaN equals nothing.
 */
#include "core/AlmostEqual.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

double relativeDifference(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return DBL_MAX;
    if (std::isinf(b))
        return (std::isinf(a) && std::signbit(a) == std::signbit(b)) ? 0.0 : DBL_MAX;
    if (std::isinf(a))
        return DBL_MAX;
    if ((a < 0) != (b < 0) && a != 0 && b != 0)
        return DBL_MAX;
    // The clamp prevents division by zero and makes 0 and 1e-310 equal.
    const double absA = std::max(std::fabs(a), DBL_MIN);
    const double absB = std::max(std::fabs(b), DBL_MIN);
    return std::max(std::fabs((absA - absB) / absA), std::fabs((absA - absB) / absB));
}

} // namespace

bool almostEqual(double a, double b)
{
    if (a == b)
        return true;
    const double r = relativeDifference(a, b);
    // The guard avoids overflow in the division. A gap of 1e-14 gives about 45 and passes.
    const double e = r > DBL_MAX * DBL_EPSILON ? DBL_MAX : r / DBL_EPSILON;
    return e <= 100.0;
}
