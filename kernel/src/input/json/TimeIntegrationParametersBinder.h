#pragma once

#include "input/TimeIntegrationParameters.h"
#include "input/json/JsonValue.h"

namespace input::json {

// Reads the "timeIntegration" object with its "oneStepTheta" and "startupCurve" objects.
// Ranges are judged later by the record's validation.
class TimeIntegrationParametersBinder {
public:
    virtual ~TimeIntegrationParametersBinder() = default;

    TimeIntegrationParameters parse(const input::json::Object& object);
    TimeIntegrationParameters::OneStepThetaParameters parseOneStepTheta(const input::json::Object& object);
    // The number of start-up steps.
    int parseStartupCurve(const input::json::Object& object);
};

} // namespace input::json
