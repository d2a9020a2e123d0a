#pragma once

#include <map>
#include <memory>
#include <set>

#include "characterization/CharacterizationResult.h"
#include "fem/MeshIdentifier.h"
#include "fem/Vocabulary.h"
#include "input/CharacterizationProperty.h"
#include "storage/MeshDataType.h"

namespace fem {

class DiscretizationLayout;

} // namespace fem

namespace characterization {

// The requested quantities of one solve step, their layout over the mesh and, while a step is
// characterised, one result per quantity.
class CharacterizationMap {
public:
    using ResultMap = std::map<fem::CharacterizationQuantity, std::shared_ptr<CharacterizationResult>>;

    CharacterizationMap(const std::shared_ptr<fem::DiscretizationLayout>& layout,
                        const std::set<input::CharacterizationProperty>& properties);
    virtual ~CharacterizationMap();

    // A fresh zeroed result for every requested quantity, sized by the mesh it is computed on.
    void init();
    // std::logic_error for a quantity that cannot be requested.
    MeshDataType getMeshDataType(fem::CharacterizationQuantity quantity) const;
    const std::shared_ptr<ResultMap>& getResults() const { return results; }
    // Replaces the map, so a holder of the old one keeps its results.
    void clearResults();

private:
    std::shared_ptr<fem::DiscretizationLayout> layout;
    std::set<input::CharacterizationProperty> properties;
    std::shared_ptr<ResultMap> results;
    std::map<fem::CharacterizationQuantity, MeshDataType> characterizationMeshDataTypes;
};

// The electrode mesh a quantity is computed on: 2 for the bottom-electrode quantities, else 1.
fem::MeshIdentifier getCharacterizationMesh(fem::CharacterizationQuantity quantity);

} // namespace characterization
