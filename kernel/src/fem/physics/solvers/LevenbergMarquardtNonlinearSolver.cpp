#include "fem/physics/solvers/LevenbergMarquardtNonlinearSolver.h"

#include "fem/physics/solvers/LevenbergMarquardt.h"
#include "fem/physics/solvers/TrustRegionLoop.h"

namespace fem {

void LevenbergMarquardtNonlinearSolver::minimize(bool loop, unsigned timeStep,
                                                 const input::SimulationParameters& parameters)
{
    detail::runTrustRegion<LevenbergMarquardt>(*this, "LM", loop, timeStep, parameters, *assembly, *linearSolver,
                                               *solutionMap->getSecondSolution(), *discretization->getDof(),
                                               *rightHandSide, *matrix, initialDelta);
}

} // namespace fem
