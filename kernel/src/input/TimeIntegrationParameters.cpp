/*
 * Checks the time integration settings for the chosen mode and throws std::invalid_argument at the
 * first fault. General limits on step count, step size and theta are mixed with rules of single
 * modes: steady state needs theta 1, and direct mode needs one step, theta 1 and one startup step.
 */
#include "input/TimeIntegrationParameters.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace input {
namespace {

template <typename T>
std::string text(T value)
{
    std::ostringstream stream;
    stream << value;
    return stream.str();
}

// Accepts rounding error, about 2.2e-14 relative: 0.9999999999999999 counts as one, 0.999 does
// not. Theta must not be zero, since the difference is divided by it; validate refuses zero before
// calling this.
bool isOne(double theta)
{
    if (theta == 1.0)
        return true;
    const double scale = std::min(std::fabs(theta), 1.0);
    return std::fabs(theta - 1.0) / scale <= 100.0 * std::numeric_limits<double>::epsilon();
}

} // namespace

void TimeIntegrationParameters::validate() const
{
    if (mode == TimeIntegrationMode::None)
        throw std::invalid_argument("missing time integration mode (none)");
    if (maxTimeSteps == 0)
        throw std::invalid_argument("'maxIterations' must be > 0 (is " + text(maxTimeSteps) + ")");
    if (mode == TimeIntegrationMode::SteadyState && steadyStateTolerance < 0.0)
        throw std::invalid_argument("'steadyStateTolerance' must be >= 0.0 (is " + text(steadyStateTolerance) + ")");
    oneStepTheta.dt.checkPositive("time integration dt");
    const double theta = oneStepTheta.theta;
    // Runs before the isOne checks, so their tolerance helps only values just below 1; anything
    // above is refused here.
    if (theta <= 0.0 || theta > 1.0)
        throw std::invalid_argument("'theta' must be ]0:1] (is " + text(theta) + ")");
    // A step with theta < 1 does not damp the stack's charging over a long step: the sheets swing
    // from step to step, and the state reached is no steady state.
    if (mode == TimeIntegrationMode::SteadyState && !isOne(theta))
        throw std::invalid_argument("in steadyState mode, 'theta' must be 1.0 (is " + text(theta) +
                                    "): with theta < 1 a long time step does not damp and the potentials alternate "
                                    "from step to step instead of settling; use transient mode for theta < 1");
    // Zero passes here, but direct mode below asks for exactly 1.
    if (startupCurve.numSteps < 0)
        throw std::invalid_argument("startup curve 'numSteps' must be >= 0 (is " + text(startupCurve.numSteps) + ")");
    if (mode == TimeIntegrationMode::Direct && !(maxTimeSteps == 1 && startupCurve.numSteps == 1 && isOne(theta))) {
        // the keys as the input names them, only those that are off
        std::string keys;
        // Adds one hint per wrong key, with a comma from the second on. With 5 time steps and the
        // rest right, keys is "'timeIntegration.maxTimeSteps' to 1 (is 5)".
        const auto off = [&keys](bool bad, const std::string& key, const std::string& value) {
            if (bad)
                keys += (keys.empty() ? "" : ", ") + ("'timeIntegration." + key + "' to 1 (is " + value + ")");
        };
        off(maxTimeSteps != 1, "maxTimeSteps", text(maxTimeSteps));
        off(!isOne(theta), "oneStepTheta.theta", text(theta));
        off(startupCurve.numSteps != 1, "startupCurve.numSteps", text(startupCurve.numSteps));
        throw std::invalid_argument(
            "in direct mode, maxIterations must be 1 (is " + text(maxTimeSteps) + "), one step theta must be 1.0 (is " +
            text(theta) + ") and startup curve 'numSteps' must be 1 (is " + text(startupCurve.numSteps) +
            ") - set " + keys);
    }
}

} // namespace input
