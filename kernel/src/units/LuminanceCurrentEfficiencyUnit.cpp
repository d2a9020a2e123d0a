/*
 * Describes luminance current efficiency with cd/A as its one symbol and factor 1, so that
 * converting leaves the number as it is.
 */
#include "units/LuminanceCurrentEfficiencyUnit.h"

namespace units {

LuminanceCurrentEfficiencyUnit::LuminanceCurrentEfficiencyUnit() : BaseUnit({{"cd/A", 1.0}}, "cd/A") {}

LuminanceCurrentEfficiencyUnit::~LuminanceCurrentEfficiencyUnit() = default;

std::string LuminanceCurrentEfficiencyUnit::getQuantityName() const { return "luminance current efficiency"; }

std::string LuminanceCurrentEfficiencyUnit::getSIUnit() const { return "cd/A"; }

} // namespace units
