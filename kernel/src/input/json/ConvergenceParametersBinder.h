#pragma once

#include "input/ConvergenceParameters.h"
#include "input/json/JsonValue.h"

namespace input::json {

// Reads a "convergenceParameters" object; all four keys are required.
class ConvergenceParametersBinder {
public:
    virtual ~ConvergenceParametersBinder() = default;

    ConvergenceParameters parse(const input::json::Object& object);
};

} // namespace input::json
