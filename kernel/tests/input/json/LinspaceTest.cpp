/*
 * Checks that linspace returns start, start + step and so on up to end, or throws
 * std::domain_error for a range it cannot serve. Results are compared exactly, because each value
 * is expected to be computed from its index and not as a running sum. The error table also fixes
 * which complaint wins when several apply.
 */
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "input/json/Linspace.h"

using input::json::linspace;

namespace {
struct ValuesCase {
    double start, end, step;
    std::vector<double> expected;
};

struct ErrorCase {
    double start, end, step;
    std::string message;
};

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
} // namespace

TEST(Linspace, ValuesAreComputedFromStartWithEndTolerance)
{
    const std::vector<ValuesCase> cases = {
        {0, 1, 0.25, {0, 0.25, 0.5, 0.75, 1}},
        // Uneven division stops below end; 3 * 0.3 rounds just below 0.9.
        {0, 1, 0.3, {0, 0.3, 0.6, 0.8999999999999999}},
        // 3 * 0.1 rounds above end but lies within the tolerance.
        {0, 0.3, 0.1, {0, 0.1, 0.2, 0.30000000000000004}},
        {0, 1, 2, {0}},
        {0, 1, 1, {0, 1}},
        {-0.5, 0.5, 0.25, {-0.5, -0.25, 0, 0.25, 0.5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " " + std::to_string(c.end) + " " + std::to_string(c.step));
        const auto values = linspace(c.start, c.end, c.step);
        ASSERT_EQ(values.size(), c.expected.size());
        for (std::size_t i = 0; i < values.size(); ++i)
            EXPECT_EQ(values[i], c.expected[i]) << "index " << i; // exact: no accumulated steps
    }
}

TEST(Linspace, LongRangeDoesNotAccumulateRoundingAndFitsReservation)
{
    const auto values = linspace(0, 1000, 0.1);
    // 1000 / 0.1 gives 10000 steps, and the start value adds one.
    ASSERT_EQ(values.size(), 10001u);
    EXPECT_EQ(values[7777], 7777 * 0.1);
    EXPECT_EQ(values.back(), 10000 * 0.1);
    // Equal capacity and size mean that the reservation matched the count and the vector never had
    // to grow beyond it.
    EXPECT_EQ(values.capacity(), values.size());
}

// Both ends count, so 0 to 999999 by 1 is exactly 1000000 values and just allowed.
TEST(Linspace, LimitOfValuesIsInclusive) { EXPECT_EQ(linspace(0, 999999, 1).size(), 1000000u); }

TEST(Linspace, RejectsInvalidRanges)
{
    // Two equal infinities are reported as an ordering error, while a NaN bound, which compares
    // false with everything, is reported as not finite. 0 to 1000000 by 1 would hold 1000001
    // values, one past the limit, which the message shows as 1e+06.
    const std::vector<ErrorCase> cases = {
        {1, 1, 0.1, "linspace: end value (1) must be greater than start value (1)"},
        // Bounds are tested before the step.
        {1, 0, -1, "linspace: end value (0) must be greater than start value (1)"},
        {0, 1, 0, "linspace: step size (0) must be positive"},
        {0.5, 1.25, -0.125, "linspace: step size (-0.125) must be positive"},
        {inf, inf, 1, "linspace: end value (inf) must be greater than start value (inf)"},
        {nan, 1, 0.1, "linspace: start value (nan) must be finite"},
        {-inf, 1, 0.1, "linspace: start value (-inf) must be finite"},
        {0, inf, 0.1, "linspace: end value (inf) must be finite"},
        {0, nan, 0.1, "linspace: end value (nan) must be finite"},
        {0, 1, inf, "linspace: step size (inf) must be finite"},
        {0, 1, nan, "linspace: step size (nan) must be finite"},
        {0, 1000000, 1, "linspace: range of 1e+06 values exceeds the limit of 1000000 values"},
        {0, 1, 1e-300, "linspace: range of 1e+300 values exceeds the limit of 1000000 values"},
        // The span itself overflows to infinity.
        {-1e308, 1e308, 1, "linspace: range of inf values exceeds the limit of 1000000 values"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            linspace(c.start, c.end, c.step);
            // Without this a call that returns normally would pass unnoticed.
            ADD_FAILURE() << "no exception";
        } catch (const std::domain_error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}
