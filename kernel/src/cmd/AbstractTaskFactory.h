#pragma once

#include <memory>
#include <vector>

#include "cmd/ChangeRequest.h"

class SimulationInfo;

namespace core {
class Config;
} // namespace core

namespace input {
class SimulationParameters;
} // namespace input

namespace cmd {

class SimulationTask;
class SweepDirMapping;

// Makes the task of one sweep step. The task copies what it is given and prepares its step
// directory in its constructor (prepareSweepStepDirectory), so directories appear in creation order.
class AbstractTaskFactory {
public:
    virtual ~AbstractTaskFactory() = default;
    virtual std::shared_ptr<SimulationTask> createTask(const core::Config& config,
                                                       const input::SimulationParameters& parameters,
                                                       const std::vector<ChangeRequest>& changeRequests,
                                                       SweepDirMapping* dirMapping, SimulationInfo* simulationInfo) = 0;
};

} // namespace cmd
