/*
 * Describes current per length with A/m as SI.
 */
#include "units/LinCurrentDensityUnit.h"

namespace units {

// 1 mA/cm is 1e-3 A over 1e-2 m, hence 0.1.
LinCurrentDensityUnit::LinCurrentDensityUnit() : BaseUnit({{"A/m", 1.0}, {"mA/cm", 0.1}}, "A/m") {}

LinCurrentDensityUnit::~LinCurrentDensityUnit() = default;

std::string LinCurrentDensityUnit::getQuantityName() const { return "current density"; }

std::string LinCurrentDensityUnit::getSIUnit() const { return "A/m"; }

} // namespace units
