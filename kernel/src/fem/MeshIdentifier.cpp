/*
 * Maps each electrode mesh to the other one and throws for NoMesh or any other value, which have
 * no counterpart.
 */
#include "fem/MeshIdentifier.h"

#include <stdexcept>

namespace fem {

MeshIdentifier getOppositeMeshIdentifier(MeshIdentifier identifier)
{
    switch (identifier) {
    case TopElectrode: return BottomElectrode;
    case BottomElectrode: return TopElectrode;
    default: throw std::invalid_argument("invalid mesh identifier, no opposite mesh defined");
    }
}

} // namespace fem
