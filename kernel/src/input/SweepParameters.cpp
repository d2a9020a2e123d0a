/*
 * Limits the number of sweep combinations, checks a single sweep and builds its extended name. A
 * sweep needs an id, a target and at least one value to be valid.
 */
#include "input/SweepParameters.h"

#include <limits>
#include <stdexcept>
#include <string>

namespace input {

void checkSweepCombinationCount(std::uint64_t combinations)
{
    // The limit itself is allowed: 10000 passes and 10001 is refused. The largest 64-bit count is
    // worded "too many" instead of being printed as a number.
    if (combinations > maxSweepCombinations)
        throw std::invalid_argument(
            "the sweep has " +
            (combinations == std::numeric_limits<std::uint64_t>::max() ? std::string("too many")
                                                                       : std::to_string(combinations)) +
            " combinations of values, more than the limit of " + std::to_string(maxSweepCombinations) + " per run");
}

void SweepParameters::validate() const
{
    if (id.empty())
        throw std::invalid_argument("invalid sweep parameters - missing identifier");
    if (target.empty())
        throw std::invalid_argument("invalid sweep parameters - missing target");
    if (values.empty())
        throw std::invalid_argument("invalid sweep parameters '" + id + "' - empty values list");
}

void SweepParameters::setValues(const std::vector<double>& newValues)
{
    values.clear();
    // The set sorts and drops repeats: {3, 1, 1} becomes {1, 3}.
    values.insert(newValues.begin(), newValues.end());
}

std::string SweepParameters::getExtendedId() const
{
    std::string joined;
    // Id "a", target "b" and conditions "c" and "d" give "a_b_c;d"; without conditions it is
    // "a_b".
    for (const auto& condition : conditions) {
        if (!joined.empty())
            joined += ';';
        joined += condition;
    }
    std::string extended = id + "_" + target;
    if (!joined.empty())
        extended += "_" + joined;
    return extended;
}

} // namespace input
