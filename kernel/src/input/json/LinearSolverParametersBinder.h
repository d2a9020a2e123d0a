#pragma once

#include "input/LinearSolverParameters.h"
#include "input/json/JsonValue.h"

namespace input::json {

// Reads "linearSolverParameters"; the solver name is kept as written.
class LinearSolverParametersBinder {
public:
    virtual ~LinearSolverParametersBinder() = default;

    LinearSolverParameters parse(const json_spirit::Object& object);
};

} // namespace input::json
