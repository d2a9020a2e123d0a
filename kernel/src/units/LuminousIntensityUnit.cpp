/*
 * Describes luminous intensity with cd alone; luminance and cd/A have classes of their own, so
 * symbols stay distinct.
 */
#include "units/LuminousIntensityUnit.h"

namespace units {

LuminousIntensityUnit::LuminousIntensityUnit() : BaseUnit({{"cd", 1.0}}, "cd") {}

LuminousIntensityUnit::~LuminousIntensityUnit() = default;

std::string LuminousIntensityUnit::getQuantityName() const { return "luminous intensity"; }

std::string LuminousIntensityUnit::getSIUnit() const { return "cd"; }

} // namespace units
