#pragma once

#include "input/Enumerations.h"

namespace input {

// Convergence criterion of an iteration; the binding requires all four values.
class ConvergenceParameters {
public:
    virtual ~ConvergenceParameters() = default;

    ConvergenceType type = ConvergenceType::AbsoluteResidual;
    NormType norm = NormType::L1;
    double tolerance = 0.0;
    unsigned int maxIterations = 0;
};

} // namespace input
