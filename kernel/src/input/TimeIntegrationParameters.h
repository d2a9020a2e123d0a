/*
 * Settings record that chooses and bounds the time integration; a fresh one has mode None, a zero
 * step count limit and both switches off, and keeps them until input overwrites them.
 */
#pragma once

#include "input/Enumerations.h"
#include "units/TimeUnit.h"

namespace input {

class TimeIntegrationParameters {
public:
    struct OneStepThetaParameters {
        units::TimeUnit dt;
        double theta = 0.0;
    };

    struct StartupCurveParameters {
        int numSteps = 0;
    };

    virtual ~TimeIntegrationParameters() = default;

    void validate() const;

    bool startupCurveEnabled = false;
    bool iterationStepsExport = false;
    TimeIntegrationMode mode = TimeIntegrationMode::None;
    unsigned int maxTimeSteps = 0;
    double steadyStateTolerance = 1e-7;
    OneStepThetaParameters oneStepTheta;
    StartupCurveParameters startupCurve;
};

} // namespace input
