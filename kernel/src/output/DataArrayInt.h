/*
 * Pairs a name with 32-bit integers for cereal; the order in serialize, name then values, fixes
 * the archive layout.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <cereal/cereal.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/vector.hpp>

namespace output {

struct DataArrayInt {
    std::string name;
    std::vector<int32_t> values;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/)
    {
        ar(name, values);
    }
};

} // namespace output
