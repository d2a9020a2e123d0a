/*
 * Keeps electric materials in a map keyed by their type, hands them out by that key, and checks
 * the sheet resistance of each stored entry.
 */
#include "input/ElectricTransferParameters.h"

#include <stdexcept>

namespace input {

void ElectricTransferParameters::addMaterialParameters(const ElectricMaterialParameters& material)
{
    materials.emplace(material.materialType, material);
}

const ElectricMaterialParameters& ElectricTransferParameters::getMaterialParameters(int materialType) const
{
    const auto it = materials.find(materialType);
    if (it == materials.end())
        throw std::invalid_argument("no electric material parameters available for provided type");
    return it->second;
}

ElectricMaterialParameters& ElectricTransferParameters::getMaterialParameters(int materialType)
{
    const auto& self = *this;
    // Casting const away is allowed here because this overload runs on a non-const object; the
    // lookup and its exception stay in one place.
    return const_cast<ElectricMaterialParameters&>(self.getMaterialParameters(materialType));
}

void ElectricTransferParameters::validate() const
{
    // also refuses an infinite sheet resistance (a conductivity too small for its thickness)
    for (const auto& [type, material] : materials)
        material.rSquare.checkPositive("rSquare");
}

} // namespace input
