/*
 * Expands a start, an end and a step into evenly spaced values. The arguments are checked and the
 * rounded count is held to a limit before memory is reserved; the loop then stops at a bound
 * slightly past the end.
 */
#include "input/json/Linspace.h"

#include <cmath>
#include <sstream>
#include <stdexcept>
#include <string>

namespace input::json {

namespace {
std::string str(double v)
{
    std::ostringstream os;
    os << v;
    return os.str();
}

void requireFinite(const char* what, double v)
{
    if (!std::isfinite(v))
        throw std::domain_error(std::string("linspace: ") + what + " (" + str(v) + ") must be finite");
}
} // namespace

std::int64_t linspaceCount(double start, double end, double step)
{
    if (start >= end)
        throw std::domain_error("linspace: end value (" + str(end) + ") must be greater than start value (" +
                                str(start) + ")");
    if (step <= 0)
        throw std::domain_error("linspace: step size (" + str(step) + ") must be positive");
    // NaN makes both comparisons above false and so gets this far.
    requireFinite("start value", start);
    requireFinite("end value", end);
    requireFinite("step size", step);

    // Computed in double first: the quotient may be far beyond any integer type.
    const double count = std::floor((end - start) / step + 0.5) + 1.0;
    // A difference that overflows to infinity is refused here too, which keeps the cast below in
    // range.
    if (!(count <= static_cast<double>(linspaceMaxValues)))
        throw std::domain_error("linspace: range of " + str(count) + " values exceeds the limit of " +
                                std::to_string(linspaceMaxValues) + " values");
    return static_cast<std::int64_t>(count);
}

std::vector<double> linspace(double start, double end, double step)
{
    const std::int64_t count = linspaceCount(start, end, step);
    std::vector<double> values;
    values.reserve(static_cast<std::size_t>(count));
    // From 0 to 0.3 in steps of 0.1 the last value comes out as 0.30000000000000004; the bound of
    // 0.30001 still lets it in.
    const double bound = end + 1e-4 * step;
    std::int64_t i = 0;
    // Each value from start directly, so rounding does not accumulate.
    for (double v = start; v < bound; v = start + static_cast<double>(i) * step) {
        values.push_back(v);
        ++i;
    }
    return values;
}

} // namespace input::json
