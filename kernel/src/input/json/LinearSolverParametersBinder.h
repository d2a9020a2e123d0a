#pragma once

#include "input/LinearSolverParameters.h"
#include "input/json/JsonValue.h"

namespace input::json {

// Reads "linearSolverParameters"; the solver name is kept as written.
class LinearSolverParametersBinder {
public:
    virtual ~LinearSolverParametersBinder() = default;

    LinearSolverParameters parse(const input::json::Object& object);
};

} // namespace input::json
