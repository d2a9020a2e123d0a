#include "cmd/solve/ElecTransferSimulation.h"

#include <iostream>
#include <stdexcept>

#include "cmd/solve/InitialValues.h"
#include "core/Config.h"
#include "fem/Discretization.h"
#include "fem/DiscretizationLayout.h"
#include "fem/Dof.h"
#include "fem/MeshRefinementDefinition.h"
#include "fem/physics/PhysicsType.h"
#include "fem/physics/SolverBlockStructure.h"
#include "fem/physics/solvers/CouplingDrivers.h"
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

    discretization.setupSolverBlocks(structure);
    discretization.getLayout()->initialize(structure, *discretization.getMeshes());
    discretization.getSolutionMap()->initialize(structure, *discretization.getMeshes());
    discretization.getDof()->initialize(structure, *discretization.getMeshes());

    initializeSolution(structure, discretization, config, parameters, refinementDefinition);
    if (refinementDefinition.stepIndex == 0)
        warmStartFromSweepCache(sweepStepResultCache, discretization, config, changeRequests);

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

    switch (method) {
    case 0:
    case 3:
        solveMonolithic(MonolithicScheme::SingleElectrode, structure, parameters, config, discretization,
                        postProcessing, refinementDefinition, transferLawMap, simulationInfo);
        break;
    case 2:
    case 6:
        solveMonolithic(MonolithicScheme::FullNewtonCoupled, structure, parameters, config, discretization,
                        postProcessing, refinementDefinition, transferLawMap, simulationInfo);
        break;
    default:
        solvePiccardCoupled(structure, parameters, config, discretization, postProcessing, refinementDefinition,
                            transferLawMap, simulationInfo);
        break;
    }

    storeSweepStepResult(sweepStepResultCache, discretization, config, postProcessing, simulationInfo, changeRequests);

    std::vector<std::vector<double>> blocks;
    discretization.getBlockSolutions(blocks, structure);
    refinementDefinition.blockSolutions.clear();
    for (const auto& b : blocks)
        refinementDefinition.blockSolutions.push_back(
            Eigen::Map<const Eigen::VectorXd>(b.data(), static_cast<Eigen::Index>(b.size())));
}

} // namespace fem
