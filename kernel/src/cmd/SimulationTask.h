#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "cmd/ChangeRequest.h"
#include "core/Config.h"
#include "input/SimulationParameters.h"

class SimulationInfo;
class StorageManager;

namespace cmd {

class SweepDirMapping;
class SweepStepResultCache;

// One simulation of one parameter set. The constructor already fixes where the task writes:
// the step directory of a sweep is created and recorded, and the storage is made on it.
class SimulationTask {
public:
    SimulationTask(const core::Config& config, const input::SimulationParameters& parameters,
                   const std::vector<ChangeRequest>& changeRequests, SweepDirMapping* dirMapping,
                   SimulationInfo* simulationInfo);
    SimulationTask(const SimulationTask&) = delete;
    SimulationTask& operator=(const SimulationTask&) = delete;
    virtual ~SimulationTask();

    // Preparation, run and release; nothing is caught, a failing run is not released.
    virtual void runAll();
    virtual void setVerbose(bool value);
    virtual const std::vector<ChangeRequest>& getChangeRequests() const;
    virtual std::shared_ptr<StorageManager> getStorageManager();
    virtual std::shared_ptr<const StorageManager> getStorageManager() const;
    virtual SweepStepResultCache* getSweepStepResultCache() const;
    virtual void setSweepStepResultCache(SweepStepResultCache* cache);
    virtual void run() = 0;
    // Acts once per task; the constructor's call is the one that counts.
    virtual void prepareOutputDirectory();
    virtual void release() = 0;

    // Whether the task's last solved step converged; true until a run says otherwise.
    bool hasConverged() const { return converged; }
    std::int32_t getId() const { return taskId; }
    bool isVerbose() const { return verbose; }
    const core::Config& getConfig() const { return config; }
    const std::shared_ptr<input::SimulationParameters>& getParameters() const { return parameters; }

protected:
    std::int32_t taskId = 0;
    bool verbose = true;
    bool prepared = false;
    bool converged = true;
    core::Config config;
    std::vector<ChangeRequest> changeRequests;
    std::shared_ptr<input::SimulationParameters> parameters;
    std::shared_ptr<StorageManager> storageManager;
    SweepDirMapping* dirMapping = nullptr;
    SimulationInfo* simulationInfo = nullptr;
    SweepStepResultCache* sweepStepResultCache = nullptr;

private:
    void prepareOutputDirectoryOnce();
};

} // namespace cmd
