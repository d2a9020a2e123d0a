/*
 * Ties the sweep step paths of one evaluation to two sets of the same key figures, a discrete and
 * an interpolated one, and archives them together.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <cereal/cereal.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/vector.hpp>

#include "info/SolarCellCharacterizationDetail.h"

// One maximum-power-point evaluation over sweep steps.
struct SolarCellCharacterizationData {
    std::vector<std::string> paths;
    SolarCellCharacterizationDetail discreteDetail;
    SolarCellCharacterizationDetail interpolatedDetail;

    template <class Archive>
    void serialize(Archive& ar, std::uint32_t const /*version*/)
    {
        ar(CEREAL_NVP(paths), CEREAL_NVP(discreteDetail), CEREAL_NVP(interpolatedDetail));
    }
};
