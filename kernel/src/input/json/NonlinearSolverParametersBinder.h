#pragma once

#include "input/NonlinearSolverParameters.h"
#include "input/json/JsonValue.h"

namespace input::json {

// Reads "nonlinearSolverParameters"; "lmTau" is accepted with any value and ignored.
class NonlinearSolverParametersBinder {
public:
    virtual ~NonlinearSolverParametersBinder() = default;

    NonlinearSolverParameters parse(const input::json::Object& object);
};

} // namespace input::json
