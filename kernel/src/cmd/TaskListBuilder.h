#pragma once

#include <memory>
#include <vector>

#include "cmd/AbstractTaskFactory.h"
#include "cmd/ChangeRequest.h"
#include "core/Config.h"
#include "input/SimulationParameters.h"

class SimulationInfo;

namespace cmd {

class SimulationTask;
class SweepDirMapping;

// One task per combination of one value per swept parameter, the first sweep record varying fastest.
class TaskListBuilder {
public:
    TaskListBuilder(const core::Config& config, std::shared_ptr<input::SimulationParameters> parameters,
                    std::shared_ptr<AbstractTaskFactory> taskFactory, SweepDirMapping* dirMapping,
                    SimulationInfo* simulationInfo);
    virtual ~TaskListBuilder() = default;

    // The change-request list of every step, in generation order.
    std::vector<std::vector<ChangeRequest>> buildCombinations() const;
    // The tasks of those lists, made by the task factory in the same order.
    std::vector<std::shared_ptr<SimulationTask>> build();

private:
    core::Config config;
    std::shared_ptr<input::SimulationParameters> parameters;
    std::shared_ptr<AbstractTaskFactory> taskFactory;
    SweepDirMapping* dirMapping = nullptr;
    SimulationInfo* simulationInfo = nullptr;
};

} // namespace cmd
