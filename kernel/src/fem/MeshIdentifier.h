#pragma once

#include <cstdint>

namespace fem {

// The electrode meshes of a run; 0 stands for no mesh in a result container.
enum MeshIdentifier : std::int32_t {
    NoMesh = 0,
    TopElectrode = 1,
    BottomElectrode = 2,
};

// 2 for 1 and 1 for 2; any other value throws std::invalid_argument.
MeshIdentifier getOppositeMeshIdentifier(MeshIdentifier identifier);

} // namespace fem
