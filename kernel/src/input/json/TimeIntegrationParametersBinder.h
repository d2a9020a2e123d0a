#pragma once

#include "input/TimeIntegrationParameters.h"
#include "input/json/JsonValue.h"

namespace input::json {

// Reads the "timeIntegration" object with its "oneStepTheta" and "startupCurve" objects.
// Ranges are judged later by the record's validation.
class TimeIntegrationParametersBinder {
public:
    virtual ~TimeIntegrationParametersBinder() = default;

    TimeIntegrationParameters parse(const json_spirit::Object& object);
    TimeIntegrationParameters::OneStepThetaParameters parseOneStepTheta(const json_spirit::Object& object);
    // The number of start-up steps.
    int parseStartupCurve(const json_spirit::Object& object);
};

} // namespace input::json
