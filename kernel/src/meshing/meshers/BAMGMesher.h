#pragma once

#include <chrono>
#include <string>

#include "meshing/geometry/MeshDefinition.h"
#include "meshing/meshers/MesherBaseclass.h"

namespace meshing {

// Meshes the held geometry with the BAMG generator (the ffbamg program). With
// refinement active it adapts the mesh it stored in the refinement state in
// the previous step to the target sizes; every call stores its new mesh there.
class BAMGMesher : public MesherBaseclass {
public:
    static constexpr const char* kDefaultProgram = "ffbamg";
    static constexpr std::chrono::seconds kDefaultTimeLimit{600};

    BAMGMesher() = default;
    // program: name looked up on PATH, or a path; timeLimit: per ffbamg run
    BAMGMesher(std::string program, std::chrono::milliseconds timeLimit);
    ~BAMGMesher() override = default;

    // Writes the BAMG geometry text into geometryText, stores the new mesh
    // text in refinementDefinition().mesherText and returns the mesh.
    virtual MeshDefinition generateMesh(std::string& geometryText, double hmin, double hmax, int maxNodes);

    // The geometry text alone (what generateMesh writes into geometryText).
    std::string buildGeometryText() const;

private:
    std::string program_ = kDefaultProgram;
    std::chrono::milliseconds timeLimit_ = kDefaultTimeLimit;
};

} // namespace meshing
