#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <cereal/cereal.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/vector.hpp>

// Convergence history of one solved time step.
struct ConvergenceInfo {
    std::string path;
    int timeStep = 0; // index, 0 for a direct solution
    bool convergenceReached = false;
    std::vector<double> majorNorms;
    double majorNormLimit = 0.0;
    std::vector<std::vector<double>> minorNorms; // Picard only
    double minorNormLimit = 0.0;

    template <class Archive>
    void serialize(Archive& ar, std::uint32_t const /*version*/)
    {
        ar(CEREAL_NVP(path), CEREAL_NVP(timeStep), CEREAL_NVP(convergenceReached), CEREAL_NVP(majorNorms),
           CEREAL_NVP(majorNormLimit), CEREAL_NVP(minorNorms), CEREAL_NVP(minorNormLimit));
    }
};
