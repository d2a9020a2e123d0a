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

FemTask::~FemTask()
{
    transferLawMap.reset();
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

        transferLawMap = std::make_unique<fem::TransferLawMap>(*parameters, simulationInfo);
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
    struct FlushRecords {
        const fem::TransferLawMap& laws;
        ~FlushRecords()
        {
            try {
                laws.flushRecords();
            } catch (...) {
            }
        }
    } flush{*transferLawMap};
    solve::runElecTransferSimulation(*parameters, *discretization, storageManager, config, transferLawMap.get(),
                                     simulationInfo, &sweepStep, refinement);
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
