/*
 * Describes electrical resistance from nohm up to Mohm with ohm as SI.
 */
#include "units/ElectricalResistanceUnit.h"

namespace units {

// Case matters: 5 Mohm is 5e6 ohm, 5 mohm is 0.005 ohm.
ElectricalResistanceUnit::ElectricalResistanceUnit()
    : BaseUnit({{"Kohm", 1e3}, {"Mohm", 1e6}, {"mohm", 0.001}, {"nohm", 1e-9}, {"ohm", 1.0}, {"uohm", 1e-6}}, "ohm")
{
}

ElectricalResistanceUnit::~ElectricalResistanceUnit() = default;

std::string ElectricalResistanceUnit::getQuantityName() const { return "electrical resistance"; }

std::string ElectricalResistanceUnit::getSIUnit() const { return "ohm"; }

} // namespace units
