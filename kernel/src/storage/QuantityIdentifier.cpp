/*
 * Provides the display-name table, keyed by the numeric quantity type, and the out-of-line
 * destructor of QuantityIdentifier.
 */
#include "storage/QuantityIdentifier.h"

namespace storage {

const std::map<int32_t, std::string> quantityTypeNames = {
    {QUANTITY_NONE, "none"},
    {QUANTITY_SOLUTION, "solution"},
    {QUANTITY_CHARACTERIZATION, "characterization"},
    {QUANTITY_OUTPUT_CONDITION, "output condition"},
};

QuantityIdentifier::~QuantityIdentifier() = default;

} // namespace storage
