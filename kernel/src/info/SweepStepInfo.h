/*
 * Describes one sweep step by its path and parameter changes, plus the full-module scaling details
 * that class version 1 added.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <cereal/cereal.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/vector.hpp>

#include "info/ChangeRequestInfo.h"
#include "info/FullModuleHandlingSweepDetail.h"

// One sweep step: its directory and the parameter changes that define it.
struct SweepStepInfo {
    std::string path;
    std::vector<ChangeRequestInfo> changeRequests;
    std::vector<FullModuleHandlingSweepDetail> fullModuleHandlingSweepDetails;

    template <class Archive>
    void serialize(Archive& ar, std::uint32_t const version)
    {
        ar(CEREAL_NVP(path), CEREAL_NVP(changeRequests));
        // Version 0 data has no such list; reading it leaves the vector as it was, which is empty
        // in a new object.
        if (version >= 1)
            ar(CEREAL_NVP(fullModuleHandlingSweepDetails));
    }
};

CEREAL_CLASS_VERSION(SweepStepInfo, 1)
