/*
 * Runs the tasks of a sweep one by one or spread over OpenMP threads, as createSweeper chooses
 * from the configuration. Either way a task is prepared, run and released in that order by a
 * single thread. A failure in the serial loop leaves at once; in the parallel loop it sets a flag
 * that makes later iterations skip their task, while tasks already running finish.
 */
#include "cmd/Sweeper.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <iostream>
#include <mutex>
#include <stdexcept>
#include <string>

#include "cmd/SimulationTask.h"
#include "core/Banner.h"
#include "core/Config.h"
#include "platform/Threads.h"

namespace cmd {

void SimpleSweeper::run(const std::vector<std::shared_ptr<SimulationTask>>& tasks)
{
    const std::size_t n = tasks.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto& task = tasks[i];
        printBanner("Sweep iteration " + std::to_string(i + 1) + "/" + std::to_string(n), std::cout);
        // Set before run, so that the cache is in place when the step is computed.
        task->setSweepStepResultCache(sweepStepResultCache);
        task->prepareOutputDirectory();
        task->run();
        task->release();
    }
}

void ThreadSweeper::run(const std::vector<std::shared_ptr<SimulationTask>>& tasks)
{
    const auto n = static_cast<std::int32_t>(tasks.size());
    std::exception_ptr firstFailure;
    std::mutex failureMutex;
    std::atomic<bool> failed{false};

    // One thread per step at most: the others would only wait.
    const int threads = platform::threadsFor(static_cast<std::size_t>(std::max<std::int32_t>(n, 0)), 1);
#pragma omp parallel default(none) shared(n, tasks, firstFailure, failureMutex, failed) num_threads(threads)
    {
        if (n >= 1) {
#pragma omp for schedule(dynamic, 1)
            for (std::int32_t k = 0; k < n; ++k) {
                // An OpenMP loop cannot be left with break, so the remaining iterations pass
                // through without work.
                if (failed.load())
                    continue;
                // An exception must not escape from an OpenMP loop iteration, so it is caught on
                // the thread that threw it. The first one to take the lock is kept, which need not
                // belong to the lowest step.
                try {
                    const auto& task = tasks[static_cast<std::size_t>(k)];
                    task->prepareOutputDirectory();
                    task->run();
                    task->release();
                } catch (...) {
                    const std::lock_guard<std::mutex> lock(failureMutex);
                    if (!firstFailure)
                        firstFailure = std::current_exception();
                    failed.store(true);
                }
            }
        }
    }

    // Reached by the calling thread alone, after the parallel region has ended.
    if (firstFailure)
        std::rethrow_exception(firstFailure);
}

std::unique_ptr<Sweeper> createSweeper(const core::Config& config)
{
    switch (config.sweeperType) {
    case core::SweeperType::thread: return std::make_unique<ThreadSweeper>();
    case core::SweeperType::mpi: throw std::invalid_argument("MPI is not enabled in this Vanto build");
    default: return std::make_unique<SimpleSweeper>();
    }
}

} // namespace cmd
