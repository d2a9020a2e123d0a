#pragma once

#include <cstdint>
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
};

// What the characterisation keeps of one quantity: the mesh data its values are, the electrode
// mesh it is computed on, and whether its container names that mesh (else its meshId is 0).
struct QuantityRow {
    fem::CharacterizationQuantity quantity;
    MeshDataType type;
    fem::MeshIdentifier mesh;
    bool namesMesh;
};

// The quantity's row; nullptr for one that cannot be requested.
const QuantityRow* findQuantityRow(fem::CharacterizationQuantity quantity);

// The electrode mesh a quantity is computed on: the bottom electrode for the bottom-electrode
// quantities, else the top one.
fem::MeshIdentifier getCharacterizationMesh(fem::CharacterizationQuantity quantity);

// The meshId a quantity's container carries: its electrode mesh where it names one, else 0.
std::int32_t getCharacterizationContainerMeshId(fem::CharacterizationQuantity quantity);

} // namespace characterization
