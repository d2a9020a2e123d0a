/*
 * Runs the time steps of a solve, either with one nonlinear solver for the whole system or with
 * the iterative solver that alternates between blocks. Both drivers pass a callback to the same
 * loop, which prints the headings, calls it for each step and then moves the current solution into
 * the previous-step one. The solver is built once before the loop and reused for all steps.
 * Convergence records are collected in the last refinement step alone.
 */
#include "solve/CouplingDrivers.h"

#include <cstdint>
#include <iostream>
#include <string>

#include "core/Interruption.h"
#include "fem/Discretization.h"
#include "fem/MeshRefinementDefinition.h"
#include "info/ConvergenceInfo.h"
#include "info/SimulationInfo.h"
#include "input/SimulationParameters.h"
#include "solve/ElPiccardSolver.h"
#include "solve/NonlinearSolverFactory.h"
#include "solve/PostProcessingHandOff.h"

namespace solve {

using namespace fem;

namespace {

const char* const frame = "::===========================================================================::";

void printTitle(const char* title)
{
    std::cout << frame << std::endl << title << std::endl << frame << std::endl << std::endl;
}

// The time loop; solveStep(i) solves time step i and returns whether to record it.
template <class SolveStep>
void runTimeSteps(const input::SimulationParameters& parameters, Discretization& discretization, SolveStep&& solveStep)
{
    const auto n = static_cast<std::uint32_t>(parameters.timeIntegration.maxTimeSteps);
    // The mode changes the heading only; the number of steps is the same either way.
    const bool direct = parameters.timeIntegration.mode == input::TimeIntegrationMode::Direct;
    for (std::uint32_t i = 0; i < n; ++i) {
        // Asked between steps, so an exception from here leaves the earlier steps solved, handed
        // on and copied.
        throwIfInterrupted();
        std::cout << frame << std::endl;
        if (direct)
            std::cout << ":: Direct solution" << std::endl;
        else
            std::cout << ":: Time step " << i + 1 << " of " << n << std::endl;
        std::cout << frame << std::endl;
        solveStep(i);
        // Must follow solveStep: the second solution holds the step just solved and becomes the
        // starting state that the next step sees as its previous one. An exception in solveStep
        // skips the copy.
        discretization.getSolutionMap()->copySecondToFirst();
        std::cout << frame << std::endl << std::endl;
    }
}

// The titles are padded with blanks so that their closing colons line up with the frame.
const char* monolithicTitle(MonolithicScheme scheme, bool electrothermal)
{
    if (scheme == MonolithicScheme::SingleElectrode)
        return electrothermal ? ":: Electrothermal transfer in a single electrode                             ::"
                              : ":: Electric transfer in a single electrode                                   ::";
    return electrothermal ? ":: Full Newton solver for electrothermal transfer in two coupled electrodes  ::"
                          : ":: Full Newton solver for electric transfer in two coupled electrodes        ::";
}

} // namespace

std::vector<ConvergenceInfo> solveMonolithic(MonolithicScheme scheme, const SolverBlockStructurePtr& structure,
                                             const StepContext& step,
                                             characterization::PostProcessingManager* postProcessing)
{
    // This scheme uses block 0 alone, so the structure must hold at least one block.
    const input::SimulationParameters& parameters = step.parameters;
    // The solver only solves: storing and characterising is this driver's.
    auto solver = createNonlinearSolver(0, *(*structure)[0], parameters, step.config, step.discretization, step.laws);
    printTitle(monolithicTitle(scheme, isElectrothermal(parameters.couplingElectric.method)));
    std::vector<ConvergenceInfo> records;
    runTimeSteps(parameters, step.discretization, [&](std::uint32_t i) {
        // The results are handed on inside the callback, thus before the loop copies the solution.
        storeAndCharacterize(postProcessing, i, solver->solve(i, parameters));
        if (isLastRefinementStep(&step.refinement)) {
            ConvergenceInfo info;
            info.path = convergencePath(postProcessing);
            info.timeStep = static_cast<int>(i);
            info.convergenceReached = solver->converged;
            info.majorNorms = solver->normHistory;
            info.majorNormLimit = solver->tolerance;
            // There are no sub-solvers here, so the minor limit is set to 0 and no minor norms are
            // filled in.
            info.minorNormLimit = 0.0;
            if (step.runRecord != nullptr)
                step.runRecord->addConvergenceInfo(info);
            // The record is returned even when there is no run record to add it to.
            records.push_back(info);
        }
    });
    return records;
}

std::vector<ConvergenceInfo> solvePiccardCoupled(const SolverBlockStructurePtr& structure, const StepContext& step,
                                                 characterization::PostProcessingManager* postProcessing)
{
    const input::SimulationParameters& parameters = step.parameters;
    ElPiccardSolver solver(structure, step, postProcessing);
    printTitle(isElectrothermal(parameters.couplingElectric.method)
                   ? ":: Piccard iterative solver for electrothermal transfer in two coupled electrodes ::"
                   : ":: Piccard iterative solver for electric transfer in two coupled electrodes  ::");
    std::vector<ConvergenceInfo> records;
    runTimeSteps(parameters, step.discretization, [&](std::uint32_t i) {
        solver.solveTimeStep(i, parameters);
        // lastRecord is overwritten by each time step, so it is copied here at once. The solver
        // has already added it to the run record itself; adding it again here would duplicate it.
        if (isLastRefinementStep(&step.refinement))
            records.push_back(solver.lastRecord);
    });
    return records;
}

} // namespace solve
