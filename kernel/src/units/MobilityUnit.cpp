/*
 * Describes mobility with m^2/Vs as SI.
 */
#include "units/MobilityUnit.h"

namespace units {

// Only the area part scales: 1 cm^2 is 1e-4 m^2.
MobilityUnit::MobilityUnit() : BaseUnit({{"cm^2/Vs", 1e-4}, {"m^2/Vs", 1.0}}, "m^2/Vs") {}

MobilityUnit::~MobilityUnit() = default;

std::string MobilityUnit::getQuantityName() const { return "mobility"; }

std::string MobilityUnit::getSIUnit() const { return "m^2/Vs"; }

} // namespace units
