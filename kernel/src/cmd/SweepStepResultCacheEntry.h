/*
 * Defines the on-disk record of one cached sweep step, which SweepStepResultCache writes and reads
 * through cereal.
 */
#pragma once

#include <cstdint>
#include <vector>

#include <cereal/cereal.hpp>
#include <cereal/types/utility.hpp>
#include <cereal/types/vector.hpp>

#include "cmd/ChangeRequest.h"
#include "cmd/SweepStepResultCache.h"

namespace cmd {

// The record of one sweep-step file.
struct SweepStepResultCacheEntry {
    std::vector<ChangeRequest> changeRequests;
    std::vector<double> values;
    SweepStepResultCache::Coordinates nodeCoordinates;
    std::vector<SweepStepResultCache::DofDataBlockInfo> dofDataBlockInfos;

    template <class Archive>
    void serialize(Archive& ar, std::uint32_t const /*version*/)
    {
        // The binary archive stores no field names, so this order is the file layout for both
        // writing and reading.
        ar(changeRequests, values, nodeCoordinates, dofDataBlockInfos);
    }
};

} // namespace cmd
