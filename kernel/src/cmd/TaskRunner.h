#pragma once

#include <memory>

#include "core/Config.h"
#include "input/SimulationParameters.h"

class SimulationInfo;

namespace cmd {

// What the simulation command hands over after validation: the full-module preparation and
// the run of one task or of a sweep. The task layer is not built yet, so both refuse with a
// std::logic_error naming what is missing; the command records that failure like any other.
class TaskRunner {
public:
    static void prepareFullModule(input::SimulationParameters& parameters);
    // Runs one task when the parameters hold no sweep, else the sweep; writes the sweep
    // directory mapping into the configuration's output directory.
    static void run(const input::Config& config, const std::shared_ptr<input::SimulationParameters>& parameters,
                    SimulationInfo& simulationInfo);
};

} // namespace cmd
