/*
 * Defines Container's constructors and destructor; a default-built container counts as a solution,
 * whereas a default QuantityIdentifier alone would be QUANTITY_NONE.
 */
#include "storage/Container.h"

namespace storage {

Container::Container() : quantityIdentifier(QUANTITY_SOLUTION, 0, 0) {}

Container::Container(const std::string& name, const QuantityIdentifier& quantityIdentifier, int32_t meshDataType,
                     int32_t meshId, int32_t pdeType)
    : name(name), quantityIdentifier(quantityIdentifier), meshDataType(meshDataType), meshId(meshId), pdeType(pdeType)
{
}

Container::~Container() = default;

} // namespace storage
