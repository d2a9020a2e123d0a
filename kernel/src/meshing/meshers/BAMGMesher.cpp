#include "meshing/meshers/BAMGMesher.h"

#include <stdexcept>
#include <utility>

namespace meshing {

BAMGMesher::BAMGMesher(std::string program, std::chrono::milliseconds timeLimit)
    : program_(std::move(program)), timeLimit_(timeLimit)
{
}

MeshDefinition BAMGMesher::generateMesh(std::string&, double, double, int)
{
    throw std::logic_error("BAMGMesher::generateMesh: not built yet");
}

std::string BAMGMesher::buildGeometryText() const
{
    throw std::logic_error("BAMGMesher::buildGeometryText: not built yet");
}

}  // namespace meshing
