/*
 * Describes luminance with cd/m^2 as SI.
 */
#include "units/LuminanceUnit.h"

namespace units {

// One m^2 holds 1e4 cm^2, hence the factor 1e4.
LuminanceUnit::LuminanceUnit() : BaseUnit({{"cd/cm^2", 1e4}, {"cd/m^2", 1.0}}, "cd/m^2") {}

LuminanceUnit::~LuminanceUnit() = default;

std::string LuminanceUnit::getQuantityName() const { return "luminance"; }

std::string LuminanceUnit::getSIUnit() const { return "cd/m^2"; }

} // namespace units
