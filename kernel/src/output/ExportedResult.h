#pragma once

#include <cstdint>
#include <vector>

#include <cereal/cereal.hpp>
#include <cereal/types/vector.hpp>

#include "output/DataArrayDouble.h"
#include "output/DataArrayInt.h"

namespace output {

// The content of one cereal export file: the field arrays of one time group and their mesh.
struct ExportedResult {
    std::vector<DataArrayDouble> pointData;
    std::vector<DataArrayDouble> cellData;
    std::vector<DataArrayDouble> points;
    DataArrayInt connectivity;
    DataArrayInt offsets;
    DataArrayInt types;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/)
    {
        ar(pointData, cellData, points, connectivity, offsets, types);
    }
};

} // namespace output
