#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <cereal/cereal.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/vector.hpp>

// One parameter change of a sweep step; the task layer fills it from its change request.
struct ChangeRequestInfo {
    int type = 0;       // the change request's prefix kind
    double value = 0.0; // SI
    std::string identifier;
    std::string target;
    std::vector<std::string> conditions;
    std::string extendedId;

    template <class Archive>
    void serialize(Archive& ar, std::uint32_t const version)
    {
        ar(CEREAL_NVP(type), CEREAL_NVP(value), CEREAL_NVP(identifier), CEREAL_NVP(target), CEREAL_NVP(conditions));
        if (version >= 1)
            ar(CEREAL_NVP(extendedId));
    }
};

CEREAL_CLASS_VERSION(ChangeRequestInfo, 1)
