#pragma once

#include <cstdint>
#include <string>

#include <cereal/cereal.hpp>
#include <cereal/types/string.hpp>

// One quantity inside an exported file, taken from one stored result object.
struct ExportedDataItem {
    std::string entryName;
    std::string name;
    int quantityType = 0;
    int solutionQuantity = 0;
    int characterizationQuantity = 0;
    int pdeType = 0;
    std::string unitStr;

    template <class Archive>
    void serialize(Archive& ar, std::uint32_t const /*version*/)
    {
        ar(CEREAL_NVP(entryName), CEREAL_NVP(name), CEREAL_NVP(quantityType), CEREAL_NVP(solutionQuantity),
           CEREAL_NVP(characterizationQuantity), CEREAL_NVP(pdeType), CEREAL_NVP(unitStr));
    }
};
