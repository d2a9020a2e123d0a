/*
 * Runs the block's Levenberg-Marquardt minimisation by handing this solver's assembly, linear
 * solver, solution, update, matrix and right-hand side to the shared trust-region loop, with
 * initialDelta as the starting parameter.
 */
#include "fem/physics/solvers/LevenbergMarquardtNonlinearSolver.h"

#include "fem/physics/solvers/TrustRegionLoop.h"
#include "nls/LevenbergMarquardt.h"

namespace fem {

void LevenbergMarquardtNonlinearSolver::minimize(bool loop, unsigned timeStep,
                                                 const input::SimulationParameters& parameters)
{
    detail::runTrustRegion<nls::LevenbergMarquardt>(*this, "LM", loop, timeStep, parameters, *assembly, *linearSolver,
                                                    *solutionMap->getSecondSolution(), *discretization->getDof(),
                                                    *rightHandSide, *matrix, initialDelta);
}

} // namespace fem
