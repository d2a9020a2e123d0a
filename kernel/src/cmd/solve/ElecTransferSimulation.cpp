/*
 * Runs one refinement step from block structure to stored solution. The coupling method, used as a
 * plain number, fixes the block structure, the console heading and the driver. The discretization
 * carries the state through all stages: it is numbered, filled with start values, solved and read
 * out, so the stages must keep this order. The refinement definition links successive calls, since
 * the block solutions left in it at the end are what a later step can start from.
 */
#include "cmd/solve/ElecTransferSimulation.h"

#include <iomanip>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include <boost/filesystem/path.hpp>

#include "cmd/ChangeRequest.h"
#include "cmd/solve/InitialValues.h"
#include "core/Config.h"
#include "core/logging/LogService.h"
#include "fem/Discretization.h"
#include "fem/DiscretizationLayout.h"
#include "fem/Dof.h"
#include "fem/MeshRefinementDefinition.h"
#include "fem/physics/PhysicsType.h"
#include "fem/physics/SolverBlockStructure.h"
#include "fem/physics/solvers/CouplingDrivers.h"
#include "info/ConvergenceInfo.h"
#include "input/SimulationParameters.h"

#include "fem/characterization/CharacterizationManager.h"
#include "fem/characterization/PostProcessingManager.h"

namespace fem {

namespace {

const char* const frame = "::===========================================================================::";

std::shared_ptr<PostProcessingManager>
makePostProcessing(const SolverBlockStructurePtr& structure, Discretization& discretization,
                   const input::SimulationParameters& parameters, std::shared_ptr<StorageManager>& storageManager,
                   const input::Config& config, TransferLawMap* transferLawMap, SimulationInfo* simulationInfo,
                   meshing::MeshRefinementDefinition& refinement)
{
    auto characterization =
        std::make_shared<CharacterizationManager>(static_cast<int>(PhysicsType::ElectricTransfer), structure,
                                                  discretization, parameters, transferLawMap, simulationInfo);
    return std::make_shared<PostProcessingManager>(characterization, parameters, storageManager, &refinement,
                                                   config.outputDirectory);
}

// One console and log line per time step that ended unconverged: the run goes on, and its
// exit code says so at the end.
void reportNotConverged(const ConvergenceInfo& record, const std::vector<cmd::ChangeRequest>& changeRequests,
                        const input::SimulationParameters& parameters)
{
    // The text is built once for console and log. A sweep step is named by the last component of
    // the record's path, followed by its changed values, as in "id = value, id = value".
    std::ostringstream text;
    text << "step not converged: ";
    if (!changeRequests.empty()) {
        text << "sweep step " << boost::filesystem::path(record.path).filename().string() << " (";
        for (std::size_t i = 0; i < changeRequests.size(); ++i)
            text << (i ? ", " : "") << changeRequests[i].getExtendedId() << " = " << changeRequests[i].value;
        text << "), ";
    }
    // Time steps count from zero in the record, so timeStep 2 with a maximum of 10 prints as "time
    // step 3 of 10". The scientific format set here stays on the stream and also shapes the
    // tolerance below.
    text << "time step " << record.timeStep + 1 << " of " << parameters.timeIntegration.maxTimeSteps
         << ", last norm = " << std::scientific << std::setprecision(6);
    // A record can hold no norm, and calling back() on an empty vector would be undefined
    // behaviour.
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

void runElecTransferSimulation(const input::SimulationParameters& parameters, Discretization& discretization,
                               std::shared_ptr<StorageManager>& storageManager, const input::Config& config,
                               TransferLawMap* transferLawMap, SimulationInfo* simulationInfo,
                               cmd::SweepStepResultCache* sweepStepResultCache,
                               const std::vector<cmd::ChangeRequest>& changeRequests,
                               meshing::MeshRefinementDefinition& refinementDefinition)
{
    const int method = static_cast<int>(parameters.couplingElectric.method);
    SolverBlockStructurePtr structure =
        makeSolverBlockStructure(static_cast<int>(PhysicsType::ElectricTransfer), method);

    // The solver blocks come first, then layout, solution map and unknowns are set up from the
    // same structure and meshes; the start values below are written into this numbering.
    discretization.setupSolverBlocks(structure);
    discretization.getLayout()->initialize(structure, *discretization.getMeshes());
    discretization.getSolutionMap()->initialize(structure, *discretization.getMeshes());
    discretization.getDof()->initialize(structure, *discretization.getMeshes());

    initializeSolution(structure, discretization, config, parameters, refinementDefinition);
    // This must follow initializeSolution, because it replaces the second solution written there.
    // Later refinement steps skip it and keep the values resampled from the previous mesh, which a
    // cached sweep step would otherwise overwrite.
    if (refinementDefinition.stepIndex == 0)
        warmStartFromSweepCache(sweepStepResultCache, discretization, config, changeRequests);

    // This flag only chooses the heading; the driver is selected separately by the switch below.
    const bool thermal = method >= 3 && method <= 7;
    std::cout << std::endl
              << frame << std::endl
              << (thermal ? ":: Running electrothermal transfer simulation ...                            ::"
                          : ":: Running electric transfer simulation ...                                  ::")
              << std::endl
              << frame << std::endl
              << std::endl;

    std::shared_ptr<PostProcessingManager> postProcessing =
        makePostProcessing(structure, discretization, parameters, storageManager, config, transferLawMap,
                           simulationInfo, refinementDefinition);

    std::vector<ConvergenceInfo> records;
    // Methods 0 and 3 share the single-electrode scheme, 2 and 6 the full Newton scheme. Every
    // other number, such as 1, 4, 5 or 7, reaches the Piccard driver, so a newly added method
    // lands there unless it gets its own case.
    switch (method) {
    case 0:
    case 3:
        records = solveMonolithic(MonolithicScheme::SingleElectrode, structure, parameters, config, discretization,
                                  postProcessing, refinementDefinition, transferLawMap, simulationInfo);
        break;
    case 2:
    case 6:
        records = solveMonolithic(MonolithicScheme::FullNewtonCoupled, structure, parameters, config, discretization,
                                  postProcessing, refinementDefinition, transferLawMap, simulationInfo);
        break;
    default:
        records = solvePiccardCoupled(structure, parameters, config, discretization, postProcessing,
                                      refinementDefinition, transferLawMap, simulationInfo);
        break;
    }

    // Unconverged records are only reported, and the stages below still run for them.
    for (const auto& record : records)
        if (!record.convergenceReached)
            reportNotConverged(record, changeRequests, parameters);

    // The call belongs after the solve, since it decides by the convergence record whether the
    // second solution may be cached.
    storeSweepStepResult(sweepStepResultCache, discretization, config, postProcessing, simulationInfo, changeRequests);

    std::vector<std::vector<double>> blocks;
    discretization.getBlockSolutions(blocks, structure);
    // Clearing first keeps the blocks of the previous refinement step from piling up. Each map
    // below merely views a local vector that dies on return, so the stored elements have to own
    // their data.
    refinementDefinition.blockSolutions.clear();
    for (const auto& b : blocks)
        refinementDefinition.blockSolutions.push_back(
            Eigen::Map<const Eigen::VectorXd>(b.data(), static_cast<Eigen::Index>(b.size())));
}

} // namespace fem
