/*
 * Holds the state and the fixed sequence that concrete simulation tasks build on. Construction
 * copies the configuration and parameters, replaces the output directory in that copy by the
 * step's directory and opens the storage there. Derived classes supply run and release, which
 * runAll calls in that order.
 */
#include "cmd/SimulationTask.h"

#include "cmd/SweepStepDirectory.h"
#include "storage/StorageManager.h"

namespace cmd {

SimulationTask::SimulationTask(const core::Config& config, const input::SimulationParameters& parameters,
                               const std::vector<ChangeRequest>& changeRequests, SweepDirMapping* dirMapping,
                               SimulationInfo* simulationInfo)
    : taskId(getTaskId(changeRequests)), config(config), changeRequests(changeRequests),
      parameters(std::make_shared<input::SimulationParameters>(parameters)), dirMapping(dirMapping),
      simulationInfo(simulationInfo)
{
    // Calls the private function because a virtual call made during construction would not reach
    // an override in a derived class.
    prepareOutputDirectoryOnce();
}

SimulationTask::~SimulationTask() = default;

void SimulationTask::runAll()
{
    prepareOutputDirectoryOnce();
    run();
    release();
}

void SimulationTask::setVerbose(bool value) { verbose = value; }

const std::vector<ChangeRequest>& SimulationTask::getChangeRequests() const { return changeRequests; }

std::shared_ptr<StorageManager> SimulationTask::getStorageManager() { return storageManager; }

std::shared_ptr<const StorageManager> SimulationTask::getStorageManager() const { return storageManager; }

SweepStepResultCache* SimulationTask::getSweepStepResultCache() const { return sweepStepResultCache; }

void SimulationTask::setSweepStepResultCache(SweepStepResultCache* cache) { sweepStepResultCache = cache; }

void SimulationTask::prepareOutputDirectory() { prepareOutputDirectoryOnce(); }

void SimulationTask::prepareOutputDirectoryOnce()
{
    // Without this guard a second call would start from the step directory already stored in
    // config and replace the storage manager.
    if (prepared)
        return;
    config.outputDirectory =
        prepareSweepStepDirectory(config.outputDirectory, changeRequests, dirMapping, simulationInfo);
    storageManager = std::make_shared<StorageManager>(config.storageType, config.outputDirectory);
    prepared = true;
}

} // namespace cmd
