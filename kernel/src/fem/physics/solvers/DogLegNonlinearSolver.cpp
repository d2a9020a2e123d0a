/*
 * Runs the shared trust-region loop with Powell's dog-leg as the step method, on the block's own
 * assembly, linear solver, matrix and right-hand side.
 */
#include "fem/physics/solvers/DogLegNonlinearSolver.h"

#include "fem/physics/solvers/TrustRegionLoop.h"
#include "nls/PowellDogLeg.h"

namespace fem {

void DogLegNonlinearSolver::minimize(bool loop, unsigned timeStep, const input::SimulationParameters& parameters)
{
    detail::runTrustRegion<nls::PowellDogLeg>(*this, "Dogleg", loop, timeStep, parameters, *assembly, *linearSolver,
                                              *solutionMap->getSecondSolution(), *discretization->getDof(),
                                              *rightHandSide, *matrix, initialDelta);
}

} // namespace fem
