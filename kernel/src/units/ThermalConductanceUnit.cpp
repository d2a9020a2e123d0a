/*
 * Describes thermal conductance with W/K as its one symbol, a key distinct from the W/(m*K) of
 * thermal conductivity.
 */
#include "units/ThermalConductanceUnit.h"

namespace units {

ThermalConductanceUnit::ThermalConductanceUnit() : BaseUnit({{"W/K", 1.0}}, "W/K") {}

ThermalConductanceUnit::~ThermalConductanceUnit() = default;

std::string ThermalConductanceUnit::getQuantityName() const { return "thermal conductance"; }

std::string ThermalConductanceUnit::getSIUnit() const { return "W/K"; }

} // namespace units
