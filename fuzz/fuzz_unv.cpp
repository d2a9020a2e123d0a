#include "FuzzSupport.h"
#include "fem/ConditionMap.h"
#include "input/MeshParameters.h"
#include "salome/SalomeMeshBinder.h"
#include "salome/SalomeMeshData.h"

#include <memory>

#include <boost/exception/exception.hpp>

// The reader, then what the importer does with a file that loads: every group looked up by
// name and kind, and the mesh built from the records.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto file = fuzz::write("mesh.unv", data, size);
    try {
        auto mesh = std::make_shared<salome::SalomeMeshData>(file);
        for (const auto& name : mesh->getConditionNames()) {
            mesh->getCondition(name);
            for (const bool boundary : {true, false}) {
                try {
                    mesh->getElementCondition(name, boundary);
                } catch (const std::invalid_argument&) {
                }
            }
        }
        salome::SalomeMeshBinder binder(mesh, std::make_shared<fem::ConditionMap>());
        binder.createMesh("fuzz", fem::MeshIdentifier{}, input::MeshParameters{});
    }
    VANTO_FUZZ_EXPECTED_FAILURES
    return 0;
}
