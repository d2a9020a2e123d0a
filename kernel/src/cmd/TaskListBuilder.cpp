#include "cmd/TaskListBuilder.h"

#include <stdexcept>

#include "cmd/CombinationGenerator.h"
#include "cmd/RunLimits.h"
#include "cmd/TranslateSweepParameters.h"
#include "core/Interruption.h"

namespace cmd {

TaskListBuilder::TaskListBuilder(const core::Config& config, std::shared_ptr<input::SimulationParameters> parameters,
                                 std::shared_ptr<AbstractTaskFactory> taskFactory, SweepDirMapping* dirMapping,
                                 SimulationInfo* simulationInfo)
    : config(config), parameters(std::move(parameters)), taskFactory(std::move(taskFactory)), dirMapping(dirMapping),
      simulationInfo(simulationInfo)
{
}

std::vector<std::vector<ChangeRequest>> TaskListBuilder::buildCombinations() const
{
    if (!parameters || parameters->sweeps.empty())
        throw std::logic_error("calling sweep task builder with empty sweep parameters list");
    // Before anything is made: a too large sweep must not end in an allocation failure.
    checkSweepCombinations(*parameters);
    const auto count = static_cast<std::size_t>(countSweepCombinations(*parameters));

    auto lists = std::make_shared<CombinationGenerator<ChangeRequest>::Lists>();
    // the geometry is meshed in the unit of the first enabled electrode
    const auto& unit =
        (parameters->topElectrode.enabled ? parameters->topElectrode : parameters->bottomElectrode).mesh.meshLengthUnit;
    for (const auto& sweep : parameters->sweeps)
        lists->push_back(translateSweepParameters(sweep, unit));
    // A list without values has no combination at all.
    for (const auto& list : *lists)
        if (list.empty())
            return {};

    std::vector<std::vector<ChangeRequest>> combinations;
    combinations.reserve(count);
    CombinationGenerator<ChangeRequest> generator(lists);
    do {
        combinations.push_back(generator.current());
        generator.advance();
    } while (!generator.isDone());
    return combinations;
}

std::vector<std::shared_ptr<SimulationTask>> TaskListBuilder::build()
{
    const auto combinations = buildCombinations();
    if (!taskFactory)
        throw std::logic_error("calling sweep task builder without a task factory");
    // A task needs its own values only: copying every sweep's value set into every task made
    // the memory grow with the square of the sweep.
    input::SimulationParameters perTask = *parameters;
    perTask.sweeps.clear();
    perTask.sweeps.shrink_to_fit();
    std::vector<std::shared_ptr<SimulationTask>> tasks;
    tasks.reserve(combinations.size());
    for (const auto& combination : combinations) {
        throwIfInterrupted();
        tasks.push_back(taskFactory->createTask(config, perTask, combination, dirMapping, simulationInfo));
    }
    return tasks;
}

} // namespace cmd
