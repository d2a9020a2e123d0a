/*
 * Pins which time integration settings validate accepts and the exact text it throws for the
 * others. A baseline that passes is built afresh for each case, the case changes it through a
 * callback, and one shared test body compares the resulting message. A message therefore comes
 * from the case's own change. Cases that switch the mode show which limits depend on it.
 */
#include "input/TimeIntegrationParameters.h"

#include "InputTestSupport.h"

#include <gtest/gtest.h>

namespace {

using Mode = input::TimeIntegrationMode;

// Direct mode demands one time step, theta 1 and one startup step, so these values pass as they
// stand. Cases that switch to another mode inherit them unless they overwrite them.
input::TimeIntegrationParameters direct()
{
    input::TimeIntegrationParameters t;
    t.mode = Mode::Direct;
    t.maxTimeSteps = 1;
    t.oneStepTheta.dt.setValue(1, "s");
    t.oneStepTheta.theta = 1.0;
    t.startupCurve.numSteps = 1;
    return t;
}

struct TimeCase {
    // Becomes part of the test name, so it must be unique in the table and use only letters,
    // digits and underscores.
    const char* name;
    std::function<void(input::TimeIntegrationParameters&)> change;
    std::string message; // "" passes
};

class TimeIntegrationValidation : public ::testing::TestWithParam<TimeCase> {};

TEST_P(TimeIntegrationValidation, GivesItsMessage)
{
    input::TimeIntegrationParameters t = direct();
    GetParam().change(t);
    EXPECT_EQ(inputtest::invalidArgumentOf([&] { t.validate(); }), GetParam().message);
}

// Stops before the number because the current maxTimeSteps follows, for example 4 in the
// direct_steps case.
const std::string directText = "in direct mode, maxIterations must be 1 (is ";

// Numbers in the messages are rounded, so the refused theta 1.0000001 is shown as 1. The time step
// is reported in seconds, so -2 ms is shown as -0.002.
INSTANTIATE_TEST_SUITE_P(
    Input, TimeIntegrationValidation,
    ::testing::Values(
        TimeCase{"direct", [](auto&) {}, ""},
        TimeCase{"direct_theta_within_rounding", [](auto& t) { t.oneStepTheta.theta = 0.9999999999999999; }, ""},
        TimeCase{"direct_theta", [](auto& t) { t.oneStepTheta.theta = 0.999; },
                 directText +
                     "1), one step theta must be 1.0 (is 0.999) and startup curve 'numSteps' must be 1 (is 1) - set "
                         "'timeIntegration.oneStepTheta.theta' to 1 (is 0.999)"},
        TimeCase{"direct_steps",
                 [](auto& t) {
                     // Two of the three direct mode limits are broken while theta stays 1. The
                     // message first states all three current values, then lists corrections for
                     // the two broken ones only.
                     t.maxTimeSteps = 4;
                     t.startupCurve.numSteps = 0;
                 },
                 directText + "4), one step theta must be 1.0 (is 1) and startup curve 'numSteps' must be 1 (is 0) - set "
                              "'timeIntegration.maxTimeSteps' to 1 (is 4), 'timeIntegration.startupCurve.numSteps' to "
                              "1 (is 0)"},
        TimeCase{"mode_none",
                 [](auto& t) {
                     // The step count is invalid as well, yet only the mode is reported, so the
                     // mode check has to come first.
                     t.mode = Mode::None;
                     t.maxTimeSteps = 0;
                 },
                 "missing time integration mode (none)"},
        TimeCase{"max_steps", [](auto& t) { t.maxTimeSteps = 0; }, "'maxIterations' must be > 0 (is 0)"},
        TimeCase{"steady_state_tolerance",
                 [](auto& t) {
                     t.mode = Mode::SteadyState;
                     t.steadyStateTolerance = -0.5;
                 },
                 "'steadyStateTolerance' must be >= 0.0 (is -0.5)"},
        TimeCase{"transient_ignores_tolerance",
                 [](auto& t) {
                     // The tolerance that steady state refuses passes here, and so do zero startup
                     // steps, which direct mode refuses.
                     t.mode = Mode::Transient;
                     t.steadyStateTolerance = -0.5;
                     t.startupCurve.numSteps = 0;
                 },
                 ""},
        TimeCase{"dt", [](auto& t) { t.oneStepTheta.dt.setValue(-2, "ms"); },
                 "time integration dt (time) must be a positive value (is -0.002)."},
        TimeCase{"theta_zero", [](auto& t) { t.oneStepTheta.theta = 0; }, "'theta' must be ]0:1] (is 0)"},
        TimeCase{"theta_above_one", [](auto& t) { t.oneStepTheta.theta = 1.0000001; }, "'theta' must be ]0:1] (is 1)"},
        TimeCase{"steady_state_theta_half",
                 [](auto& t) {
                     t.mode = Mode::SteadyState;
                     t.oneStepTheta.theta = 0.5;
                 },
                 "in steadyState mode, 'theta' must be 1.0 (is 0.5): with theta < 1 a long time step does not damp "
                 "and the potentials alternate from step to step instead of settling; use transient mode for theta "
                 "< 1"},
        TimeCase{"steady_state_theta_within_rounding",
                 [](auto& t) {
                     // This theta is one rounding step below 1 and counts as 1, so the rule cannot
                     // be an exact comparison.
                     t.mode = Mode::SteadyState;
                     t.oneStepTheta.theta = 0.9999999999999999;
                 },
                 ""},
        TimeCase{"transient_theta_half",
                 [](auto& t) {
                     // Theta 0.5 is refused in steady state but valid here, together with several
                     // time steps.
                     t.mode = Mode::Transient;
                     t.oneStepTheta.theta = 0.5;
                     t.maxTimeSteps = 6;
                     t.startupCurve.numSteps = 0;
                 },
                 ""},
        TimeCase{"num_steps", [](auto& t) { t.startupCurve.numSteps = -3; },
                 "startup curve 'numSteps' must be >= 0 (is -3)"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
