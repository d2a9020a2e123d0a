/*
 * Runs one mesh-refinement step of the electric transfer problem from numbering to result. The
 * coupling method decides the block structure, and the discretisation numbers its unknowns from
 * that structure before start values are written. One of the coupling drivers then solves the time
 * steps and returns one convergence record per step, which is scanned for unconverged ones. The
 * solution itself travels through the shared discretisation rather than through return values. At
 * the end it is copied into the refinement state, where the next refinement step finds its start
 * values.
 */
#include "solve/ElecTransferSimulation.h"

#include <iomanip>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include <boost/filesystem/path.hpp>

#include "core/Config.h"
#include "core/logging/LogService.h"
#include "fem/Discretization.h"
#include "fem/DiscretizationLayout.h"
#include "fem/Dof.h"
#include "fem/MeshRefinementDefinition.h"
#include "fem/physics/PhysicsType.h"
#include "fem/physics/SolverBlockStructure.h"
#include "info/ConvergenceInfo.h"
#include "info/SimulationInfo.h"
#include "input/Enumerations.h"
#include "input/SimulationParameters.h"
#include "solve/CouplingDrivers.h"
#include "solve/InitialValues.h"
#include "solve/PostProcessingHandOff.h"

#include "characterization/CharacterizationManager.h"
#include "characterization/PostProcessingManager.h"

namespace solve {

using namespace fem;

namespace {

const char* const frame = "::===========================================================================::";

std::shared_ptr<characterization::PostProcessingManager> makePostProcessing(const SolverBlockStructurePtr& structure,
                                                                            const StepContext& step)
{
    auto manager = std::make_shared<characterization::CharacterizationManager>(
        static_cast<int>(PhysicsType::ElectricTransfer), structure, step.discretization, step.parameters, &step.laws);
    return std::make_shared<characterization::PostProcessingManager>(manager, step.parameters, step.storage,
                                                                     &step.refinement, step.config.outputDirectory);
}

// One console and log line per time step that ended unconverged: the run goes on, and its
// exit code says so at the end.
void reportNotConverged(const ConvergenceInfo& record, const std::string& changes,
                        const input::SimulationParameters& parameters)
{
    std::ostringstream text;
    text << "step not converged: ";
    // The sweep part appears only when parameters were changed, and it shows just the last
    // component of the record's path: a path ending in "run/step3" prints "step3".
    if (!changes.empty())
        text << "sweep step " << boost::filesystem::path(record.path).filename().string() << " (" << changes << "), ";
    // Time steps count from zero in the record, so record 0 of 10 prints as "time step 1 of 10".
    text << "time step " << record.timeStep + 1 << " of " << parameters.timeIntegration.maxTimeSteps
         << ", last norm = " << std::scientific << std::setprecision(6);
    // A step can end without a single recorded norm, and back() on an empty vector is undefined.
    if (record.majorNorms.empty())
        text << "none";
    else
        text << record.majorNorms.back();
    text << ", tol = " << record.majorNormLimit;
    // One insertion, so that parallel sweep steps do not interleave within the line.
    std::cout << (":: " + text.str() + "\n") << std::flush;
    logging::LogService::log("warning: " + text.str());
}

} // namespace

void runElecTransferSimulation(const StepContext& step, SweepStep* sweepStep)
{
    const input::SimulationParameters& parameters = step.parameters;
    Discretization& discretization = step.discretization;
    meshing::MeshRefinementDefinition& refinementDefinition = step.refinement;
    const input::CouplingMethod method = parameters.couplingElectric.method;
    SolverBlockStructurePtr structure =
        makeSolverBlockStructure(static_cast<int>(PhysicsType::ElectricTransfer), static_cast<int>(method));

    // The blocks and both layouts must exist before the start values are set, since
    // initializeSolution looks up each quantity's index range in them.
    discretization.setupSolverBlocks(structure);
    discretization.getLayout()->initialize(structure, *discretization.getMeshes());
    discretization.getSolutionMap()->initialize(structure, *discretization.getMeshes());

    initializeSolution(structure, discretization, step.config, parameters, refinementDefinition);
    // The warm start comes after the initialisation so that a cached solution overwrites the
    // configured start values. If nothing is cached, those values remain. Later refinement steps
    // start from the resampled previous mesh instead.
    if (refinementDefinition.stepIndex == 0 && sweepStep != nullptr)
        sweepStep->warmStart(discretization);

    const bool thermal = isElectrothermal(method);
    std::cout << std::endl
              << frame << std::endl
              << (thermal ? ":: Running electrothermal transfer simulation ...                            ::"
                          : ":: Running electric transfer simulation ...                                  ::")
              << std::endl
              << frame << std::endl
              << std::endl;

    // The drivers receive a raw pointer, so this shared pointer has to live until they have
    // returned.
    const std::shared_ptr<characterization::PostProcessingManager> postProcessing = makePostProcessing(structure, step);

    std::vector<ConvergenceInfo> records;
    switch (method) {
    case input::CouplingMethod::None:
    case input::CouplingMethod::SingleThermal:
        records = solveMonolithic(MonolithicScheme::SingleElectrode, structure, step, postProcessing.get());
        break;
    case input::CouplingMethod::FullNewton:
    case input::CouplingMethod::FullNewtonThermal:
        records = solveMonolithic(MonolithicScheme::FullNewtonCoupled, structure, step, postProcessing.get());
        break;
    // Every method not named above is solved in partitioned form, block after block.
    default:
        records = solvePiccardCoupled(structure, step, postProcessing.get());
        break;
    }

    // Without a sweep the text is empty, which makes reportNotConverged leave out the sweep part.
    const std::string changes = sweepStep != nullptr ? sweepStep->changes() : std::string();
    for (const auto& record : records)
        if (!record.convergenceReached)
            reportNotConverged(record, changes, parameters);

    // The records of this call are the step's last ones; the run record's list grows with the sweep.
    if (sweepStep != nullptr && !records.empty() && records.back().convergenceReached)
        sweepStep->storeConverged(discretization);

    // This runs for unconverged steps too. The list is cleared first because the next refinement
    // step picks its vectors by position, starting at 0; leftovers from the coarser mesh would be
    // taken for the current ones.
    std::vector<std::vector<double>> blocks;
    discretization.getBlockSolutions(blocks, structure);
    refinementDefinition.blockSolutions.clear();
    for (const auto& b : blocks)
        refinementDefinition.blockSolutions.push_back(
            Eigen::Map<const Eigen::VectorXd>(b.data(), static_cast<Eigen::Index>(b.size())));
}

} // namespace solve
