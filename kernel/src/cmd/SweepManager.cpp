/*
 * Runs a whole sweep and gathers its results. The tasks are built and sorted, handed to the
 * sweeper together with a result cache that lives as long as this call, and then turned into one
 * result row each. The rows are collected and exported at the end. Interruptions are checked
 * between these phases and before each row.
 */
#include "cmd/SweepManager.h"

#include <iostream>
#include <string>
#include <vector>

#include <boost/exception/diagnostic_information.hpp>

#include "cmd/SimulationTask.h"
#include "cmd/SortSweepTasks.h"
#include "cmd/SweepResult.h"
#include "cmd/SweepResultExporter.h"
#include "cmd/SweepStepResultCache.h"
#include "cmd/Sweeper.h"
#include "cmd/TaskListBuilder.h"
#include "core/Banner.h"
#include "core/Interruption.h"
#include "core/VANTOException.h"
#include "core/logging/LogService.h"
#include "info/SimulationInfo.h"

namespace cmd {

namespace {

void recordResultFailure(const std::exception& e, SimulationInfo* simulationInfo)
{
    // The failure is logged, put into the run record if there is one and printed, but not thrown
    // again.
    const std::string text = e.what();
    logging::LogService::log("failed to process sweep results - " + text);
    logging::LogService::log("attention! sweep results are not generated!");
    logging::LogService::log("sweep manager shutdown after failure");
    if (simulationInfo) {
        ExceptionInfo info;
        // On a pointer, dynamic_cast gives null for another type instead of throwing, so other
        // exceptions fall through to the plain text.
        if (const auto* vanto = dynamic_cast<const VANTOException*>(&e))
            makeExceptionInfo(*vanto, info);
        else
            info.what = text;
        simulationInfo->addExceptionInfo(info);
    }
    printKernelErrorLine("failed to process sweep results - " + text, std::cout);
}

} // namespace

SweepManager::SweepManager(const core::Config& config, std::shared_ptr<input::SimulationParameters> parameters,
                           std::shared_ptr<AbstractTaskFactory> taskFactory, std::shared_ptr<Sweeper> sweeper,
                           SweepDirMapping* dirMapping, SimulationInfo* simulationInfo)
    : config(config), parameters(std::move(parameters)), taskFactory(std::move(taskFactory)),
      sweeper(std::move(sweeper)), dirMapping(dirMapping), simulationInfo(simulationInfo)
{
}

SweepManager::~SweepManager() = default;

void SweepManager::run()
{
    logging::LogService::log("starting sweep manager");
    TaskListBuilder builder(config, parameters, taskFactory, dirMapping, simulationInfo);
    std::vector<std::shared_ptr<SimulationTask>> tasks = builder.build();
    // Sorting comes before the run because the sweeper receives the tasks in this order.
    sortSweepTasks(tasks);
    logging::LogService::log("sweep tasks (" + std::to_string(tasks.size()) + ") generated successfully");

    SweepStepResultCache cache(config.outputDirectory);
    // The sweeper must not keep a pointer to the cache past this call, also after a failure.
    struct CacheHandOver {
        Sweeper& sweeper;
        // Local objects are destroyed in reverse order, so the pointer is cleared while the cache
        // still exists, also when run throws.
        ~CacheHandOver() { sweeper.sweepStepResultCache = nullptr; }
    } handOver{*sweeper};
    sweeper->sweepStepResultCache = &cache;
    sweeper->run(tasks);

    // Every phase after the steps stops on an interruption as the steps do.
    throwIfInterrupted();
    std::vector<SweepResult::Row> rows;
    rows.reserve(tasks.size());
    for (const auto& task : tasks) {
        throwIfInterrupted();
        // The row reads the task's storage, so the sweeper must have finished first. It is
        // labelled with the last part of the step directory, such as sweep_3. An exception here is
        // outside the try block below and ends the run.
        rows.push_back(SweepResult::makeRow(task->getChangeRequests(), *task->getStorageManager(), task->hasConverged(),
                                            task->getConfig().outputDirectory.filename().string()));
    }
    SweepResult result(std::move(rows));

    // A result file error or an interruption leaves this function and fails the run. Other
    // standard exceptions from collecting or exporting are recorded, and run then returns
    // normally, so the caller goes on to write the directory table and the run record.
    try {
        result.collect(*parameters, simulationInfo);
        throwIfInterrupted();
        const SweepResultExporter exporter(parameters.get(), config.outputDirectory);
        exporter.write(result, "sweepResult.txt", simulationInfo);
        logging::LogService::log("sweep manager shutdown after successful run");
    } catch (const SweepResultFileError&) {
        throw;
    } catch (const RunInterrupted&) {
        throw;
    } catch (const std::exception& e) {
        recordResultFailure(e, simulationInfo);
    }
}

} // namespace cmd
