/*
 * Describes current density with A/m^2 as SI.
 */
#include "units/CurrentDensityUnit.h"

namespace units {

// 1 mA/cm^2 is 1e-3 A over 1e-4 m^2, hence 10.
CurrentDensityUnit::CurrentDensityUnit() : BaseUnit({{"A/m^2", 1.0}, {"mA/cm^2", 10.0}}, "A/m^2") {}

CurrentDensityUnit::~CurrentDensityUnit() = default;

std::string CurrentDensityUnit::getQuantityName() const { return "current density"; }

std::string CurrentDensityUnit::getSIUnit() const { return "A/m^2"; }

} // namespace units
