// The one place that knows the mesher classes.
#include <stdexcept>

#include "input/MeshParameters.h"
#include "meshing/factories/GeometryMesherDiscretizationFactory.h"
#include "meshing/meshers/MesherBaseclass.h"

#if __has_include("meshing/meshers/NetGenMesher.h") && __has_include("meshing/meshers/BAMGMesher.h")
#include "meshing/meshers/BAMGMesher.h"
#include "meshing/meshers/NetGenMesher.h"
#define VANTO_HAVE_MESHERS 1
#else
#define VANTO_HAVE_MESHERS 0
#endif

namespace meshing {

std::unique_ptr<MesherBaseclass> GeometryMesherDiscretizationFactory::createMesher(const std::string& mesherName) const
{
    if (mesherName != "bamg" && mesherName != "netgen") {
        throw std::logic_error("Unknown mesh tool");
    }
#if VANTO_HAVE_MESHERS
    if (mesherName == "bamg") {
        return std::make_unique<BAMGMesher>();
    }
    return std::make_unique<NetGenMesher>();
#else
    throw std::logic_error("mesher '" + mesherName + "' is not part of this build");
#endif
}

MeshDefinition GeometryMesherDiscretizationFactory::runMesher(MesherBaseclass& mesher, const std::string& mesherName,
                                                              std::string& geometryText,
                                                              const input::MeshParameters& parameters) const
{
#if VANTO_HAVE_MESHERS
    if (mesherName == "bamg") {
        return dynamic_cast<BAMGMesher&>(mesher).generateMesh(geometryText, parameters.hmin, parameters.hmax,
                                                              parameters.maxnodes);
    }
    return dynamic_cast<NetGenMesher&>(mesher).generateMesh(geometryText, parameters.hmin, parameters.hmax);
#else
    throw std::logic_error("mesher '" + mesherName + "' is not part of this build");
#endif
}

}  // namespace meshing
