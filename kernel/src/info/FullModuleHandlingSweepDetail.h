#pragma once

#include <cstdint>
#include <string>

#include <cereal/cereal.hpp>
#include <cereal/types/string.hpp>

// How one sweep step of a full-module run is scaled to the whole module.
struct FullModuleHandlingSweepDetail {
    std::string connectedChangeRequestExtId;
    double numberOfCellsX = 1.0;
    double numberOfCellsY = 0.0;

    template <class Archive>
    void serialize(Archive& ar, std::uint32_t const /*version*/)
    {
        ar(CEREAL_NVP(connectedChangeRequestExtId), CEREAL_NVP(numberOfCellsX), CEREAL_NVP(numberOfCellsY));
    }
};
