#include "fem/physics/StartupCurve.h"

#include <cmath>
#include <cstdint>

namespace fem {

double StartupCurve::getFactor(unsigned step) const
{
    if (!enabled)
        return 1.0;
    // Unsigned on purpose: n = 0 wraps, and 12 / 0 drives the factor to 1.
    const auto n = static_cast<std::uint32_t>(numSteps);
    if (step < n - 1u)
        return 1.0 / (1.0 + std::exp(-(12.0 / static_cast<double>(n) * (step + 1.0) - 6.0)));
    return 1.0;
}

} // namespace fem
