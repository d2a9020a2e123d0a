/*
 * Describes power per length with W/m as SI; the prefixes scale the power alone, so 3 mW/m are
 * 0.003 W/m.
 */
#include "units/PowerPerLengthUnit.h"

namespace units {

PowerPerLengthUnit::PowerPerLengthUnit()
    : BaseUnit({{"W/m", 1.0}, {"mW/m", 0.001}, {"nW/m", 1e-9}, {"uW/m", 1e-6}}, "W/m")
{
}

PowerPerLengthUnit::~PowerPerLengthUnit() = default;

std::string PowerPerLengthUnit::getQuantityName() const { return "power per length"; }

std::string PowerPerLengthUnit::getSIUnit() const { return "W/m"; }

} // namespace units
