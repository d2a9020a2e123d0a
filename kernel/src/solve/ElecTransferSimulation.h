#pragma once

#include <memory>
#include <string>

#include "solve/StepContext.h"

namespace fem {
class Discretization;
} // namespace fem

namespace solve {

// What a sweep keeps of its solved steps, seen from one step. The commands own the cache and
// the changed parameters; the step only says when to use them.
class SweepStep {
public:
    virtual ~SweepStep() = default;
    // Replaces the current solution by the nearest cached step's, if there is one.
    virtual void warmStart(fem::Discretization& discretization) = 0;
    // Keeps the current solution of a converged step for later steps.
    virtual void storeConverged(fem::Discretization& discretization) = 0;
    // "id = value, …" of the changed parameters; "" for a step outside a sweep.
    virtual std::string changes() const = 0;
};

// Solves one mesh-refinement step of a task: numbers the unknowns for the coupling method,
// fills the initial values (warm start from the sweep at refinement step 0), runs the
// coupling-scheme driver, hands a converged step to the sweep and leaves the block solutions
// in the refinement state. Nothing is caught.
void runElecTransferSimulation(const StepContext& step, SweepStep* sweepStep);

} // namespace solve
