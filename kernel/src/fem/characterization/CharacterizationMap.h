#pragma once

#include <map>
#include <memory>
#include <set>

#include "fem/MeshIdentifier.h"
#include "fem/characterization/CharacterizationResult.h"
#include "input/CharacterizationProperty.h"
#include "input/Enumerations.h"
#include "storage/MeshDataType.h"

namespace fem {

class DiscretizationLayout;

// The requested quantities of one solve step, their layout over the mesh and, while a step is
// characterised, one result per quantity.
class CharacterizationMap {
public:
    using ResultMap = std::map<CharacterizationQuantity, std::shared_ptr<CharacterizationResult>>;

    CharacterizationMap(const std::shared_ptr<DiscretizationLayout>& layout,
                        const std::set<input::CharacterizationProperty>& properties);
    virtual ~CharacterizationMap();

    // A fresh zeroed result for every requested quantity, sized by the mesh it is computed on.
    void init();
    // std::logic_error for a quantity that cannot be requested.
    MeshDataType getMeshDataType(CharacterizationQuantity quantity) const;
    const std::shared_ptr<ResultMap>& getResults() const { return results; }
    // Replaces the map, so a holder of the old one keeps its results.
    void clearResults();

private:
    std::shared_ptr<DiscretizationLayout> layout;
    std::set<input::CharacterizationProperty> properties;
    std::shared_ptr<ResultMap> results;
    std::map<CharacterizationQuantity, MeshDataType> characterizationMeshDataTypes;
};

// The electrode mesh a quantity is computed on: 2 for the bottom-electrode quantities, else 1.
MeshIdentifier getCharacterizationMesh(CharacterizationQuantity quantity);

} // namespace fem
