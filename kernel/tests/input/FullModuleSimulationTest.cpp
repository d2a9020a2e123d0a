/*
 * Checks how a range of cell counts is expanded or refused, and that the gap check of a full
 * module works with the end of that range. Rows of a table drive setCellCountRange(), with an
 * empty message for an accepted range; the gap test then calls validate() on one module while
 * changing its settings step by step.
 */
#include "input/FullModuleSimulation.h"

#include "InputTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct RangeCase {
    const char* name;
    int start, end, step;
    std::vector<int> counts;
    std::string message; // "" passes
};

class CellCountRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(CellCountRange, ListsCountsOrRefuses)
{
    const RangeCase& c = GetParam();
    input::FullModuleSimulation module;
    // An old value that an accepted range must replace, not extend.
    module.cellCounts = {42};
    EXPECT_EQ(inputtest::invalidArgumentOf([&] { module.setCellCountRange(c.start, c.end, c.step); }), c.message);
    // The three range fields are stored even when the range is refused, so they are compared for
    // each row.
    EXPECT_EQ(module.cellCountRange.start, c.start);
    EXPECT_EQ(module.cellCountRange.end, c.end);
    EXPECT_EQ(module.cellCountRange.step, c.step);
    if (c.message.empty())
        EXPECT_EQ(module.cellCounts, c.counts);
}

const int intMax = std::numeric_limits<int>::max();

// Counts go from start in steps and stop at the end: 1 to 10 by 4 gives 1, 5, 9, as 13 is too
// large. For 99999 by 5 the next count, 100004, is past the end, so one remains. In "int_limit",
// adding the step to the start would overflow an int, but the range is refused for its end.
INSTANTIATE_TEST_SUITE_P(
    Input, CellCountRange,
    ::testing::Values(
        RangeCase{"step_four", 1, 10, 4, {1, 5, 9}, ""}, RangeCase{"single", 3, 3, 1, {3}, ""},
        RangeCase{"largest", 99999, 100000, 5, {99999}, ""},
        RangeCase{
            "end_below_start", 5, 4, 1, {}, "Range end must be higher than range start for full module simulation"},
        RangeCase{"step_zero", 1, 4, 0, {}, "step size must be positive for full module simulation"},
        // a module without cells, or one too large to sweep, is refused
        RangeCase{"start_zero", 0, 4, 1, {}, "Range start must be at least 1 for full module simulation (is 0)"},
        RangeCase{"start_negative", -5, 4, 1, {}, "Range start must be at least 1 for full module simulation (is -5)"},
        RangeCase{"too_many",
                  1,
                  100001,
                  1,
                  {},
                  "Range end must not exceed 100000 cells for full module simulation (is 100001)"},
        RangeCase{"int_limit",
                  1,
                  intMax,
                  intMax,
                  {},
                  "Range end must not exceed 100000 cells for full module simulation (is 2147483647)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FullModuleSimulation, GapCheckUsesTheRangeEnd)
{
    input::FullModuleSimulation module;
    module.setCellCountRange(1, 10, 4);
    module.gapsize = 1;
    module.height = 10;
    EXPECT_NO_THROW(module.validate()); // disabled: not examined
    module.enabled = true;
    // The end of 10 with a gap of 1 uses up the height of 10 and is refused. The largest listed
    // count is only 9, which would still fit.
    EXPECT_EQ(inputtest::invalidArgumentOf([&] { module.validate(); }),
              "Gapsize too big (or height too small) for full module simulation");
    module.height = 10.5;
    EXPECT_NO_THROW(module.validate());
}

} // namespace
