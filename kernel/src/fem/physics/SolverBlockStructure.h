#pragma once

#include "fem/BlockData.h"

namespace fem {

// The solver blocks of a coupling method (input::CouplingMethod 0..7) for the
// physics problem (PhysicsType, only 0); fresh vectors on every call.
SolverBlockStructurePtr makeSolverBlockStructure(const int& physicsProblem, const int& couplingMethod);

} // namespace fem
