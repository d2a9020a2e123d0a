/*
 * Carries one result object, its identifying numbers and its values through cereal, with the
 * values per subdomain added from class version 1 on.
 */
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <cereal/cereal.hpp>
#include <cereal/types/map.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/vector.hpp>

// One stored result object with its global values.
struct GlobalDataEntry {
    std::string name;
    int quantityType = 0;
    int solutionQuantity = 0;
    int characterizationQuantity = 0;
    int meshId = 0;
    int pdeType = 0;
    double timeStep = 0.0;
    int iteration = 0;
    std::string unitStr;
    std::vector<double> values;
    std::map<std::string, double> valuesPerSubdomain;

    template <class Archive>
    void serialize(Archive& ar, std::uint32_t const version)
    {
        // A binary archive stores no field names, so this order is the format itself: reordering
        // or removing a field makes existing binary data unreadable.
        ar(CEREAL_NVP(name), CEREAL_NVP(quantityType), CEREAL_NVP(solutionQuantity),
           CEREAL_NVP(characterizationQuantity), CEREAL_NVP(meshId), CEREAL_NVP(pdeType), CEREAL_NVP(timeStep),
           CEREAL_NVP(iteration), CEREAL_NVP(unitStr), CEREAL_NVP(values));
        if (version >= 1)
            ar(CEREAL_NVP(valuesPerSubdomain));
    }
};

// Writing uses this number as the version; a further field needs a higher number and its own
// version check in serialize.
CEREAL_CLASS_VERSION(GlobalDataEntry, 1)
