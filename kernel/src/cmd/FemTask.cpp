#include "cmd/FemTask.h"

#include <iostream>
#include <stdexcept>
#include <string>

#include "cmd/CachedSweepStep.h"
#include "cmd/Modifier.h"
#include "core/Banner.h"
#include "core/Interruption.h"
#include "core/PhaseTimes.h"
#include "core/logging/LogService.h"
#include "fem/Discretization.h"
#include "fem/ErrorEstimator.h"
#include "fem/MeshRefinementDefinition.h"
#include "fem/physics/laws/TransferLawMap.h"
#include "info/SimulationInfo.h"
#include "meshing/factories/DiscretizationFactory.h"
#include "meshing/factories/StepMeshes.h"
#include "output/ExportManager.h"
#include "storage/StorageManager.h"

namespace cmd {

FemTask::FemTask(const core::Config& config, const input::SimulationParameters& parameters,
                 const std::vector<ChangeRequest>& changeRequests, SweepDirMapping* dirMapping,
                 SimulationInfo* simulationInfo)
    : SimulationTask(config, parameters, changeRequests, dirMapping, simulationInfo)
{
}

void recordOutOfTableLookUps(const fem::TransferLawMap& laws, SimulationInfo* runRecord)
{
    for (const fem::OutOfTableLookUps& counted : laws.takeOutOfTableLookUps())
        if (runRecord != nullptr)
            runRecord->addImportedJVCurveOOBs(counted.material, counted.first, counted.lowest, counted.highest,
                                              counted.count);
}

FemTask::~FemTask()
{
    dropLaws();
    discretization.reset();
}

void FemTask::run()
{
    try {
        runSteps();
    } catch (const RunInterrupted&) {
        throw;
    } catch (...) {
        // A signal from the terminal reaches the mesher too; its failure is then the interruption.
        if (interruptionSignal() != 0)
            throw RunInterrupted(interruptionSignal());
        throw;
    }
}

void FemTask::runSteps()
{
    throwIfInterrupted();
    // Files a killed run left in this storage directory must not be taken for this task's results.
    storageManager->emptyStorage();
    phase::reset();
    FemTask::applyChangeRequests(changeRequests);
    parameters->validate();

    meshing::MeshRefinementDefinition refinement;
    refinement.refinedStep = false;
    refinement.stepIndex = 0;
    refinement.refinementIterations = parameters->topElectrode.mesh.meshRefinementParameters.meshRefinementIterations;
    const int steps = refinement.refinementIterations;
    // A negative count would run no step and leave nothing to export.
    if (steps < 0)
        throw std::invalid_argument("invalid meshRefinementIterations (" + std::to_string(steps) +
                                    "), must not be negative");
    // Every step meshes and solves anew; a few steps already reach maxnodes.
    constexpr int kMostRefinementIterations = 20;
    if (steps > kMostRefinementIterations)
        throw std::invalid_argument("invalid meshRefinementIterations (" + std::to_string(steps) +
                                    "), more than the limit of " + std::to_string(kMostRefinementIterations) +
                                    " refinement steps");

    for (int i = 0; i <= steps; ++i) {
        throwIfInterrupted();
        refinement.stepIndex = i;
        if (verbose) {
            if (i == 0)
                std::cout << ":: Generating mesh.. " << std::flush;
            else
                std::cout << ":: Refining mesh step " << i << ".. " << std::flush;
        }
        refinement.refinedStep = i > 0;

        // The previous refinement step's model goes before the next is built: only its solution,
        // kept in the refinement definition, is needed.
        FemTask::release();
        {
            const phase::Scope timing(phase::Meshing);
            auto factory = meshing::createDiscretizationFactory(config);
            discretization =
                std::shared_ptr<fem::Discretization>(factory->createDiscretization(*parameters, refinement));
            discretization->checkMeshes();
        }
        if (verbose) {
            std::cout << "done." << std::endl;
            discretization->printInfo();
        }

        dropLaws();
        transferLawMap = std::make_unique<fem::TransferLawMap>(*parameters);
        if (verbose)
            printBanner("Run FEM simulation", std::cout);

        solveStep(refinement);
        if (i < steps)
            estimateError(refinement);
    }

    throwIfInterrupted();
    {
        const phase::Scope timing(phase::Export);
        exportResults();
    }
    logging::LogService::log(phase::summary(phase::current()));
    if (verbose)
        printBanner("FEM simulation finished.", std::cout);
}

void FemTask::release()
{
    // Its meshes stay for the next sweep step made from the same mesh.
    if (discretization)
        meshing::keepStepMeshes(*discretization);
    discretization.reset();
    dropLaws();
}

void FemTask::dropLaws()
{
    if (!transferLawMap)
        return;
    try {
        recordOutOfTableLookUps(*transferLawMap, simulationInfo);
    } catch (...) {
    }
    transferLawMap.reset();
}

void FemTask::applyChangeRequests(const std::vector<ChangeRequest>& requests)
{
    const Modifier modifier;
    for (const auto& request : requests)
        modifier.apply(*parameters, request);
}

void FemTask::exportResults()
{
    if (verbose)
        printBanner("Export results ...", std::cout);
    // Without a refinement step there is nothing to export on.
    if (!discretization)
        throw std::logic_error("no discretization to export: the task ran no mesh-refinement step");
    output::ExportManager exportManager(&config, config.outputDirectory, simulationInfo);
    exportManager.exportResults(*storageManager, *discretization);
}

void FemTask::solveStep(meshing::MeshRefinementDefinition& refinement)
{
    CachedSweepStep sweepStep(sweepStepResultCache, config, changeRequests);
    // The laws' counts reach the run record also when the step fails.
    struct RecordLookUps {
        const fem::TransferLawMap& laws;
        SimulationInfo* runRecord;
        ~RecordLookUps()
        {
            try {
                recordOutOfTableLookUps(laws, runRecord);
            } catch (...) {
            }
        }
    } record{*transferLawMap, simulationInfo};
    const solve::StepContext step{*parameters,   config,         *discretization, *transferLawMap,
                                  storageManager, simulationInfo, refinement};
    solve::runElecTransferSimulation(step, &sweepStep);
    // The solve hands only a converged step to the sweep cache; the last refinement step decides.
    converged = sweepStep.reachedConvergence();
}

void FemTask::estimateError(meshing::MeshRefinementDefinition& refinement)
{
    fem::ErrorEstimator estimator(*parameters, config, *transferLawMap, *discretization);
    estimator.estimate(refinement.targetSizes);
}

std::shared_ptr<SimulationTask> FemTaskFactory::createTask(const core::Config& config,
                                                           const input::SimulationParameters& parameters,
                                                           const std::vector<ChangeRequest>& changeRequests,
                                                           SweepDirMapping* dirMapping, SimulationInfo* simulationInfo)
{
    return std::make_shared<FemTask>(config, parameters, changeRequests, dirMapping, simulationInfo);
}

} // namespace cmd
