/*
 * Describes voltage in V and mV; the factor 0.001 turns 650 mV into 0.65 V.
 */
#include "units/VoltageUnit.h"

namespace units {

VoltageUnit::VoltageUnit() : BaseUnit({{"V", 1.0}, {"mV", 0.001}}, "V") {}

VoltageUnit::~VoltageUnit() = default;

std::string VoltageUnit::getQuantityName() const { return "voltage"; }

std::string VoltageUnit::getSIUnit() const { return "V"; }

} // namespace units
