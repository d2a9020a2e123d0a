#pragma once

#include <cstdint>

namespace meshing {

// A numbered point of a definition record: a geometry's vertex or a mesh's node. Its archive
// layout is id, x, y, z in both.
struct PointDef {
    int32_t id = 0;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    template <class Archive>
    void serialize(Archive& ar, std::uint32_t version);
    bool operator==(const PointDef&) const = default;
};

} // namespace meshing
