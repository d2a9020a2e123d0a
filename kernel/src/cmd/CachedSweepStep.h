#pragma once

#include <string>
#include <vector>

#include "solve/ElecTransferSimulation.h"

namespace core {
class Config;
} // namespace core

namespace cmd {

class ChangeRequest;
class SweepStepResultCache;

// Replaces the second solution by the nearest cached sweep step, resampled onto this mesh.
void warmStartFromSweepCache(SweepStepResultCache* cache, fem::Discretization& discretization,
                             const core::Config& config, const std::vector<ChangeRequest>& changeRequests);
// Caches the second solution of a step under its changed parameters.
void storeSweepStepResult(SweepStepResultCache* cache, fem::Discretization& discretization, const core::Config& config,
                          const std::vector<ChangeRequest>& changeRequests);

// A sweep step over the task's result cache (none in a thread sweep) and its change requests.
class CachedSweepStep : public solve::SweepStep {
public:
    CachedSweepStep(SweepStepResultCache* cache, const core::Config& config,
                    const std::vector<ChangeRequest>& changeRequests)
        : cache(cache), config(config), changeRequests(changeRequests)
    {
    }

    void warmStart(fem::Discretization& discretization) override;
    void storeConverged(fem::Discretization& discretization) override;
    std::string changes() const override;

    // The solve handed a converged step over to be cached.
    bool reachedConvergence() const { return converged; }

private:
    bool converged = false;
    SweepStepResultCache* cache;
    const core::Config& config;
    const std::vector<ChangeRequest>& changeRequests;
};

} // namespace cmd
