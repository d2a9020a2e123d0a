/*
 * Both functions always end in a std::logic_error; run reads the sweeps first, so that the message
 * tells a single task from a sweep, which means parameters must not be null.
 */
#include "cmd/TaskRunner.h"

#include <stdexcept>

namespace cmd {

void TaskRunner::prepareFullModule(input::SimulationParameters& /*parameters*/)
{
    throw std::logic_error("full module preparation not built yet: cmd::prepareFullModuleSimulation");
}

void TaskRunner::run(const input::Config& /*config*/, const std::shared_ptr<input::SimulationParameters>& parameters,
                     SimulationInfo& /*simulationInfo*/)
{
    if (parameters->sweeps.empty())
        throw std::logic_error("simulation task not built yet: cmd::FemTask");
    throw std::logic_error("simulation sweep not built yet: cmd::SweepManager");
}

} // namespace cmd
