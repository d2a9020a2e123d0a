#pragma once

#include <string>

namespace input {

// The linear solver's name as written in the input; the solve driver matches it.
class LinearSolverParameters {
public:
    virtual ~LinearSolverParameters() = default;

    std::string solverName;
};

} // namespace input
