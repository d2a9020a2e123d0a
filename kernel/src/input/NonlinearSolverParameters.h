/*
 * Choice of nonlinear solver and its initial delta: Newton and 1.0 unless set.
 */
#pragma once

#include "input/Enumerations.h"

namespace input {

class NonlinearSolverParameters {
public:
    virtual ~NonlinearSolverParameters() = default;

    NonlinearSolverType nonlinearSolverType = NonlinearSolverType::Newton;
    double initialDelta = 1.0;
};

} // namespace input
