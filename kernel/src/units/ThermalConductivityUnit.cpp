/*
 * Describes thermal conductivity with W/(m*K) as its one symbol; the same text serves as table
 * key, base argument and SI name.
 */
#include "units/ThermalConductivityUnit.h"

namespace units {

ThermalConductivityUnit::ThermalConductivityUnit() : BaseUnit({{"W/(m*K)", 1.0}}, "W/(m*K)") {}

ThermalConductivityUnit::~ThermalConductivityUnit() = default;

std::string ThermalConductivityUnit::getQuantityName() const { return "thermal conductivity"; }

std::string ThermalConductivityUnit::getSIUnit() const { return "W/(m*K)"; }

} // namespace units
