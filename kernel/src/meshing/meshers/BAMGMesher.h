#pragma once

#include <chrono>
#include <string>

#include "meshing/geometry/MeshDefinition.h"
#include "meshing/meshers/MesherBaseclass.h"
#include "meshing/meshers/MesherLimits.h"

namespace meshing {

// Meshes the held geometry with the BAMG generator (the ffbamg program). With
// refinement active it adapts the mesh it stored in the refinement state in
// the previous step to the target sizes; every call stores its new mesh there.
class BAMGMesher : public MesherBaseclass {
public:
    static constexpr const char* kDefaultProgram = "ffbamg";

    BAMGMesher() = default;
    // program: name looked up on PATH, or a path; timeLimit: per ffbamg run
    BAMGMesher(std::string program, std::chrono::milliseconds timeLimit);
    BAMGMesher(std::string program, const platform::ProcessLimits& limits);
    ~BAMGMesher() override = default;

    // Writes the BAMG geometry text into geometryText, stores the new mesh
    // text in refinementDefinition().mesherText and returns the mesh. Refuses,
    // before meshing, a mesh of more than about maxNodes nodes or one whose
    // node reservation in ffbamg exceeds the memory limit.
    virtual MeshDefinition generateMesh(std::string& geometryText, double hmin, double hmax, int maxNodes);

    // The geometry text alone (what generateMesh writes into geometryText).
    std::string buildGeometryText() const;

    // The -nbv given to ffbamg: a multiple of the estimate, at most maxNodes;
    // throws when ffbamg could not reserve it within the memory limit.
    int nodeBound(double estimate, int maxNodes) const;

private:
    std::string program_ = kDefaultProgram;
    platform::ProcessLimits limits_ = defaultMesherLimits();
};

} // namespace meshing
