/*
 * Checks the two places where a start, end and step are turned into a list of values: sweeps and
 * the cell counts of a full module simulation. Both are given JSON objects directly, without a
 * file or the surrounding parser. Their error handling differs, and the tests hold on to that: a
 * bad sweep range raises an unwrapped domain_error, while a bad cell count range is an
 * invalid_argument wrapped by its key.
 */
#include "input/json/SweepParametersBinder.h"
#include "input/json/FullModuleSimulationBinder.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "JsonText.h"

using input::json::FullModuleSimulationBinder;
using input::json::parseSweepParameters;
using jsontest::object;

namespace {

// Both the outer keys and those inside the range are deliberately out of their natural order,
// since the result must not depend on it.
TEST(SweepParametersBinder, ExpandsTheRangeAndKeepsTheRest)
{
    const input::SweepParameters s = parseSweepParameters(object(R"({
        "values": {"unit": "V", "range": {"step": 0.25, "start": 0, "end": 1}},
        "id": "Condition.Dirichlet.value", "target": "top", "conditions": ["c1", "c2"]})"));
    EXPECT_EQ(s.id, "Condition.Dirichlet.value");
    EXPECT_EQ(s.target, "top");
    EXPECT_EQ(s.unit, "V");
    EXPECT_EQ(s.conditions, (std::vector<std::string>{"c1", "c2"}));
    EXPECT_DOUBLE_EQ(s.range.start, 0.0);
    EXPECT_DOUBLE_EQ(s.range.end, 1.0);
    EXPECT_DOUBLE_EQ(s.range.step, 0.25);
    // Exact comparison of doubles works here because multiples of 0.25 have exact binary forms.
    // The end value is included, giving five values.
    EXPECT_EQ(s.values, (std::set<double>{0.0, 0.25, 0.5, 0.75, 1.0}));
}

TEST(SweepParametersBinder, RangeErrorsPassUnwrappedAndKeyErrorsWrapped)
{
    try {
        parseSweepParameters(
            object(R"({"id": "a", "target": "b", "values": {"range": {"start": 2, "end": 1, "step": 0.5}}})"));
        FAIL();
    } catch (const std::invalid_argument&) {
        // Without this handler a wrapped error would still fail the test, but only as an
        // unexpected exception with no hint of the rule. FAIL also returns, so the later checks
        // are skipped.
        FAIL() << "linspace errors must not be wrapped";
    } catch (const std::domain_error& e) {
        EXPECT_EQ(std::string(e.what()), "linspace: end value (1) must be greater than start value (2)");
    }
    try {
        parseSweepParameters(object(R"({"id": "a", "target": "b", "values": {"unit": "V"}})"));
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(std::string(e.what()), "invalid 'values' object\nmissing object 'range'");
    }
    try {
        parseSweepParameters(object(R"({"id": "a", "target": "b", "values": {"range": {"start": 0, "end": 1}}})"));
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(std::string(e.what()), "invalid 'values' object\ninvalid 'range' object\nmissing object 'step'");
    }
    // The object lacks "values" too, yet the wrong kind inside conditions is what gets reported,
    // as a runtime_error.
    EXPECT_THROW(parseSweepParameters(object(R"({"id": "a", "target": "b", "conditions": [1]})")), std::runtime_error);
}

TEST(FullModuleSimulationBinder, ReadsLayoutAndCellCounts)
{
    const input::FullModuleSimulation m = FullModuleSimulationBinder().parse(object(
        R"({"width": 10, "height": 20.5, "gapsize": 0.1, "unit": "mm", "cellCountRange": {"start": 2, "end": 7, "step": 2}})"));
    // No key in the text sets this; parsing the object is what enables the simulation.
    EXPECT_TRUE(m.enabled);
    EXPECT_DOUBLE_EQ(m.width, 10.0);
    EXPECT_DOUBLE_EQ(m.height, 20.5);
    EXPECT_DOUBLE_EQ(m.gapsize, 0.1);
    EXPECT_EQ(m.unit, "mm");
    // Counting from 2 in steps of 2 gives 2, 4 and 6. The next would be 8, beyond the end of 7, so
    // an end that the steps do not hit is left out.
    EXPECT_EQ(m.cellCounts, (std::vector<int>{2, 4, 6}));
}

TEST(FullModuleSimulationBinder, RangeFailuresAreWrappedByTheRangeKey)
{
    struct Case {
        const char* range;
        const char* message;
    };
    const Case cases[] = {
        {R"({"start": 5, "end": 4, "step": 1})",
         "invalid 'cellCountRange' object\nRange end must be higher than range start for full module simulation"},
        {R"({"start": 2, "end": 6, "step": 0})",
         "invalid 'cellCountRange' object\nstep size must be positive for full module simulation"},
        {R"({"start": 2, "end": 6})", "invalid 'cellCountRange' object\nmissing object 'step'"},
    };
    for (const Case& c : cases) {
        try {
            FullModuleSimulationBinder().parse(
                object(std::string(R"({"width": 1, "height": 1, "gapsize": 0, "unit": "mm", "cellCountRange": )") +
                       c.range + "}"));
            // Records the failure without returning, so the other ranges are still tried.
            ADD_FAILURE() << c.range;
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    // Height, gapsize and unit are absent as well, but the message names only cellCountRange.
    // There is no enclosing key here, so no wrapping line precedes it.
    try {
        FullModuleSimulationBinder().parse(object(R"({"width": 1})"));
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(std::string(e.what()), "missing object 'cellCountRange'");
    }
}

} // namespace
