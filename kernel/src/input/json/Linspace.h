#pragma once

#include <cstdint>
#include <vector>

namespace input::json {

// Most values one range may expand to; a larger range is an input error, not an allocation.
constexpr std::int64_t linspaceMaxValues = 1000000;

// Values start, start + step, ... up to end (inclusive within 1e-4 steps).
// Throws std::domain_error for empty or reversed ranges, a step that is not positive,
// non-finite arguments and ranges of more than linspaceMaxValues values.
std::vector<double> linspace(double start, double end, double step);

// The number of values linspace makes of the range, with the same checks, none of them made.
std::int64_t linspaceCount(double start, double end, double step);

} // namespace input::json
