#pragma once

#include <memory>

#include "core/Config.h"
#include "input/SimulationParameters.h"

class SimulationInfo;

namespace cmd {

class AbstractTaskFactory;
class Sweeper;
class SweepDirMapping;

// Runs a sweep: one task per combination of swept values, in sweep order, then the sweep
// table "sweepResult.txt" in the run's output directory.
class SweepManager {
public:
    SweepManager(const core::Config& config, std::shared_ptr<input::SimulationParameters> parameters,
                 std::shared_ptr<AbstractTaskFactory> taskFactory, std::shared_ptr<Sweeper> sweeper,
                 SweepDirMapping* dirMapping, SimulationInfo* simulationInfo);
    virtual ~SweepManager();

    // A failing step, an unwritable sweep result file or an interruption (also after the last
    // step) leaves as an exception. A failure while collecting the results is logged, recorded in
    // the run record and printed, and the sweep still ends normally: the step results stay usable.
    void run();

private:
    core::Config config;
    std::shared_ptr<input::SimulationParameters> parameters;
    std::shared_ptr<AbstractTaskFactory> taskFactory;
    std::shared_ptr<Sweeper> sweeper;
    SweepDirMapping* dirMapping = nullptr;
    SimulationInfo* simulationInfo = nullptr;
};

} // namespace cmd
