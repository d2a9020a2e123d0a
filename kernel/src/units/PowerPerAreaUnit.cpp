/*
 * Describes power per area with W/m^2 as SI.
 */
#include "units/PowerPerAreaUnit.h"

namespace units {

// 1 mW/cm^2 is 1e-3 W over 1e-4 m^2, hence 10.
PowerPerAreaUnit::PowerPerAreaUnit()
    : BaseUnit({{"W/m^2", 1.0}, {"mW/cm^2", 10.0}, {"mW/m^2", 0.001}, {"nW/m^2", 1e-9}, {"uW/m^2", 1e-6}}, "W/m^2")
{
}

PowerPerAreaUnit::~PowerPerAreaUnit() = default;

std::string PowerPerAreaUnit::getQuantityName() const { return "power per area"; }

std::string PowerPerAreaUnit::getSIUnit() const { return "W/m^2"; }

} // namespace units
