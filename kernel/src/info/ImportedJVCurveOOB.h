#pragma once

#include <cstdint>
#include <string>

#include <cereal/cereal.hpp>
#include <cereal/types/string.hpp>

// Evaluations of one material's imported J-V curve outside the voltage range of its table.
struct ImportedJVCurveOOB {
    std::string materialName;
    double firstOOBValue = 0.0;
    double lowestOOBValue = 0.0;
    double highestOOBValue = 0.0;
    int oobCount = 0;

    template <class Archive>
    void serialize(Archive& ar, std::uint32_t const /*version*/)
    {
        ar(CEREAL_NVP(materialName), CEREAL_NVP(firstOOBValue), CEREAL_NVP(lowestOOBValue), CEREAL_NVP(highestOOBValue),
           CEREAL_NVP(oobCount));
    }
};
