// The one place that knows the mesher classes.
#include <stdexcept>

#include "input/MeshParameters.h"
#include "meshing/factories/GeometryMesherDiscretizationFactory.h"
#include "meshing/meshers/MesherBaseclass.h"

#include "meshing/meshers/BAMGMesher.h"
#include "meshing/meshers/NetGenMesher.h"

namespace meshing {

std::unique_ptr<MesherBaseclass> GeometryMesherDiscretizationFactory::createMesher(const std::string& mesherName) const
{
    // The comparison is exact and case sensitive, so "BAMG" or an empty name throws here. Past
    // this check a name that is not "bamg" can only be "netgen", which the final return relies on.
    if (mesherName != "bamg" && mesherName != "netgen") {
        throw std::logic_error("Unknown mesh tool");
    }
    if (mesherName == "bamg") {
        return std::make_unique<BAMGMesher>();
    }
    return std::make_unique<NetGenMesher>();
}

MeshDefinition GeometryMesherDiscretizationFactory::runMesher(MesherBaseclass& mesher, const std::string& mesherName,
                                                              std::string& geometryText,
                                                              const input::MeshParameters& parameters) const
{
    // Must be the same name the mesher was created with: each reference dynamic_cast throws
    // std::bad_cast if the object is of another class. Names are not checked again, so anything
    // other than "bamg" takes the NetGenMesher branch.
    if (mesherName == "bamg") {
        return dynamic_cast<BAMGMesher&>(mesher).generateMesh(geometryText, parameters.hmin, parameters.hmax,
                                                              parameters.maxnodes);
    }
    return dynamic_cast<NetGenMesher&>(mesher).generateMesh(geometryText, parameters.hmin, parameters.hmax,
                                                            parameters.maxnodes);
}

} // namespace meshing
