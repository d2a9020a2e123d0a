#pragma once

#include <memory>
#include <vector>

namespace core {
class Config;
} // namespace core

namespace cmd {

class SimulationTask;
class SweepStepResultCache;

// Runs every task of a sweep: preparation, run and release of each.
class Sweeper {
public:
    virtual ~Sweeper() = default;
    virtual void run(const std::vector<std::shared_ptr<SimulationTask>>& tasks) = 0;

    // Set by the sweep manager before run; not owned.
    SweepStepResultCache* sweepStepResultCache = nullptr;
};

// One task after the other on the calling thread, each with the sweep-step cache; the first
// failing task ends the sweep.
class SimpleSweeper : public Sweeper {
public:
    void run(const std::vector<std::shared_ptr<SimulationTask>>& tasks) override;
};

// The tasks in one OpenMP loop, without the cache. The first failure is kept, the tasks not
// yet started are skipped, and it is thrown again once the loop has ended.
class ThreadSweeper : public Sweeper {
public:
    void run(const std::vector<std::shared_ptr<SimulationTask>>& tasks) override;
};

// By the configured sweeper type; "mpi" is refused.
std::unique_ptr<Sweeper> createSweeper(const core::Config& config);

} // namespace cmd
