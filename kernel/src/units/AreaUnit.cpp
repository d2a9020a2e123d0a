/*
 * Defines the area units by their size in square metres, so 5 cm^2 corresponds to 5e-4 m^2.
 */
#include "units/AreaUnit.h"

namespace units {

AreaUnit::AreaUnit() : BaseUnit({{"cm^2", 1e-4}, {"m^2", 1.0}, {"mm^2", 1e-6}, {"nm^2", 1e-18}, {"um^2", 1e-12}}, "m^2")
{
}

AreaUnit::~AreaUnit() = default;

std::string AreaUnit::getQuantityName() const { return "area"; }

std::string AreaUnit::getSIUnit() const { return "m^2"; }

} // namespace units
