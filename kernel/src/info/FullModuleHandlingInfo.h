#pragma once

#include <cstdint>
#include <string>

#include <cereal/cereal.hpp>
#include <cereal/types/string.hpp>

// The full-module settings applied to a sweep result, as given in the input (lengths in `unit`).
struct FullModuleHandlingInfo {
    double width = 0.0;
    double height = 0.0;
    double gapsize = 0.0;
    std::string unit;
    int rangeStart = 0;
    int rangeEnd = 0;
    int rangeStep = 0;

    template <class Archive>
    void serialize(Archive& ar, std::uint32_t const /*version*/)
    {
        ar(CEREAL_NVP(width), CEREAL_NVP(height), CEREAL_NVP(gapsize), CEREAL_NVP(unit), CEREAL_NVP(rangeStart),
           CEREAL_NVP(rangeEnd), CEREAL_NVP(rangeStep));
    }
};
