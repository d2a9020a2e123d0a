#include "meshing/meshers/NetGenMesher.h"

#include <stdexcept>

namespace meshing {

MeshDefinition NetGenMesher::generateMesh(std::string&, double, double)
{
    throw std::logic_error("NetGenMesher::generateMesh: not built yet");
}

std::string NetGenMesher::buildGeometryText(double&) const
{
    throw std::logic_error("NetGenMesher::buildGeometryText: not built yet");
}

}  // namespace meshing
