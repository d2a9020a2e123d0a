/*
 * Groups the result entries of one export under a path; archiving it archives each entry in turn,
 * in the order of the vector.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <cereal/cereal.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/vector.hpp>

#include "info/GlobalDataEntry.h"

// The global results of one export.
struct GlobalDataInfo {
    std::string path;
    std::vector<GlobalDataEntry> globalDataEntries;

    template <class Archive>
    void serialize(Archive& ar, std::uint32_t const /*version*/)
    {
        ar(CEREAL_NVP(path), CEREAL_NVP(globalDataEntries));
    }
};
