/*
 * Checks how a JSON object becomes time integration parameters: quantities are converted to SI,
 * absent optional keys keep their defaults, and bad input is refused with an exact message. The
 * tests build a fresh binder, hand it JSON text through object() and inspect the returned struct
 * or the exception. Bad keys, names and units are expected as std::invalid_argument, a number of
 * the wrong type as std::runtime_error.
 */
#include "input/json/TimeIntegrationParametersBinder.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "JsonText.h"

using input::json::TimeIntegrationParametersBinder;
using jsontest::object;

namespace {

TEST(TimeIntegrationParametersBinder, ReadsEveryKeyWithTheStepInSeconds)
{
    const input::TimeIntegrationParameters p = TimeIntegrationParametersBinder().parse(object(R"({
        "iterationStepsExport": true,
        "oneStepTheta": {"dt": {"value": 2, "unit": "ms"}, "theta": 0.5},
        "mode": "transient", "maxTimeSteps": 20, "steadyStateTolerance": 1,
        "startupCurve": {"numSteps": -3}})"));
    EXPECT_EQ(p.mode, input::TimeIntegrationMode::Transient);
    EXPECT_EQ(p.maxTimeSteps, 20u);
    EXPECT_DOUBLE_EQ(p.steadyStateTolerance, 1.0);
    // 2 ms becomes 2 · 0.001 = 0.002 s in SI, while the unit stays the one written in the input.
    EXPECT_DOUBLE_EQ(p.oneStepTheta.dt.getValueSI(), 0.002);
    EXPECT_EQ(p.oneStepTheta.dt.getUnit(), "ms");
    EXPECT_DOUBLE_EQ(p.oneStepTheta.theta, 0.5);
    EXPECT_TRUE(p.startupCurveEnabled);
    EXPECT_EQ(p.startupCurve.numSteps, -3); // ranges are the validation's business
    EXPECT_TRUE(p.iterationStepsExport);
}

TEST(TimeIntegrationParametersBinder, OptionalKeysKeepDefaults)
{
    const input::TimeIntegrationParameters p = TimeIntegrationParametersBinder().parse(object(
        R"({"mode": "direct", "maxTimeSteps": 1, "oneStepTheta": {"theta": 1, "dt": {"value": 1, "unit": "s"}}})"));
    EXPECT_FALSE(p.startupCurveEnabled);
    EXPECT_EQ(p.startupCurve.numSteps, 0);
    EXPECT_DOUBLE_EQ(p.steadyStateTolerance, 1e-7);
    EXPECT_FALSE(p.iterationStepsExport);
}

TEST(TimeIntegrationParametersBinder, NestedFailuresCarryOneLinePerLevel)
{
    struct Case {
        const char* text;
        const char* message;
    };
    // Messages run from the outer key to the inner cause: the unit "h" is reported under 'dt',
    // which is reported under 'oneStepTheta'. One problem is named at a time: the first case also
    // has an empty 'oneStepTheta', yet its message speaks of the mode alone.
    const Case cases[] = {
        {R"({"mode": "static", "maxTimeSteps": 1, "oneStepTheta": {}})",
         "invalid 'mode' object\ninvalid 'time integration mode' instance (static), valid instances are { direct "
         "steadyState transient }"},
        {R"({"mode": "direct", "maxTimeSteps": 1, "oneStepTheta": {"theta": 1}})",
         "invalid 'oneStepTheta' object\nmissing object 'dt'"},
        {R"({"mode": "direct", "maxTimeSteps": 1, "oneStepTheta": {"theta": 1, "dt": {"value": 1, "unit": "h"}}})",
         "invalid 'oneStepTheta' object\ninvalid 'dt' object\ninvalid unit, can use: { ms ns s us }"},
        {R"({"mode": "direct", "maxTimeSteps": 1, "oneStepTheta": {"theta": 1, "dt": {"value": 1, "unit": "s"}},
             "startupCurve": {"steps": 1}})",
         "invalid 'startupCurve' object\nunknown variable 'steps', expected { numSteps }"},
        {R"({"oneStepTheta": {"theta": 1, "dt": {"value": 1, "unit": "s"}}})", "missing object 'maxTimeSteps'"},
    };
    for (const Case& c : cases) {
        try {
            TimeIntegrationParametersBinder().parse(object(c.text));
            // Reached when parse returns normally; an exception of another type passes the catch
            // below and fails the test through the framework.
            ADD_FAILURE() << c.text;
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(TimeIntegrationParametersBinder, RealStepCountIsATypeError)
{
    // std::invalid_argument is a logic_error and would not satisfy this check, so the failure has
    // to come from the type of 1.0 and not from a complaint about a key.
    EXPECT_THROW(TimeIntegrationParametersBinder().parse(object(R"({"mode": "direct", "maxTimeSteps": 1.0})")),
                 std::runtime_error);
}

} // namespace
