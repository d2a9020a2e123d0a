/*
 * Limits the size of a run before it starts, using just the input parameters and the
 * configuration. The lengths of the sweep lists are multiplied into a number of combinations,
 * which is checked first. That number times the time steps times the files per step is then
 * compared with maxRunOutputFiles. The products saturate, so a huge input still compares as too
 * large instead of wrapping round to a small number.
 */
#include "cmd/RunLimits.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

#include "output/ExportManager.h"

namespace cmd {

namespace {

std::uint64_t saturatingProduct(std::uint64_t a, std::uint64_t b)
{
    // Dividing the maximum by a detects the overflow without causing it; the test for zero has to
    // come first to avoid a division by zero.
    if (a != 0 && b > std::numeric_limits<std::uint64_t>::max() / a)
        return std::numeric_limits<std::uint64_t>::max();
    return a * b;
}

} // namespace

std::uint64_t countSweepCombinations(const input::SimulationParameters& parameters)
{
    std::uint64_t count = 1;
    // A sweep with an empty value list counts as one: lists of 5, 0 and 3 values give 15
    // combinations.
    for (const auto& sweep : parameters.sweeps)
        count = saturatingProduct(count, std::max<std::uint64_t>(1, sweep.values.size()));
    return count;
}

std::uint64_t estimateFilesPerTimeStep(const input::SimulationParameters& parameters, const core::Config& config)
{
    // One mesh is counted even when both electrodes are disabled. With both enabled, 3
    // characterizations and file storage, a step starts at 2 + 3 = 5 files; an exporter of
    // solutions then adds 2 and another exporter adds 1.
    const std::uint64_t meshes = std::max<std::uint64_t>(1, (parameters.topElectrode.enabled ? 1 : 0) +
                                                                (parameters.bottomElectrode.enabled ? 1 : 0));
    const std::uint64_t characterizations = parameters.characterizations.characterizations.size();
    std::uint64_t files = 0;
    if (config.storageType == core::StorageType::file)
        files += meshes + characterizations;
    // What the export makes, from the export's own list: a file per mesh and time step.
    for (const auto& entry : output::exporterEntries())
        if (entry.files == output::ExporterEntry::Files::perMeshAndTimeStep && output::isExported(entry, config))
            files +=
                entry.results == output::ExporterEntry::Results::solutions ? meshes : (characterizations > 0 ? 1 : 0);
    return std::max<std::uint64_t>(1, files);
}

void checkSweepCombinations(const input::SimulationParameters& parameters)
{
    input::checkSweepCombinationCount(countSweepCombinations(parameters));
}

void checkRunSize(const input::SimulationParameters& parameters, const core::Config& config)
{
    checkSweepCombinations(parameters);
    // A maxTimeSteps of 0 counts as 1. For example, 100 time steps and 50 combinations make 5000
    // steps, and at 5 files each 25000 files.
    const std::uint64_t steps = saturatingProduct(std::max<std::uint64_t>(1, parameters.timeIntegration.maxTimeSteps),
                                                  countSweepCombinations(parameters));
    const std::uint64_t perStep = estimateFilesPerTimeStep(parameters, config);
    const std::uint64_t files = saturatingProduct(steps, perStep);
    if (files > maxRunOutputFiles)
        throw std::invalid_argument("the run would write at least " + std::to_string(files) + " files (" +
                                    std::to_string(steps) + " time steps of " + std::to_string(perStep) +
                                    " files each), more than the limit of " + std::to_string(maxRunOutputFiles) +
                                    " per run: lower maxTimeSteps or the number of sweep values");
}

} // namespace cmd
