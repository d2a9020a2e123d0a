/*
 * Describes thermal sheet resistance with K/(W*sq) as its one symbol; the sq part belongs to the
 * key, so K/W does not match.
 */
#include "units/ThermalSheetResistanceUnit.h"

namespace units {

ThermalSheetResistanceUnit::ThermalSheetResistanceUnit() : BaseUnit({{"K/(W*sq)", 1.0}}, "K/(W*sq)") {}

ThermalSheetResistanceUnit::~ThermalSheetResistanceUnit() = default;

std::string ThermalSheetResistanceUnit::getQuantityName() const { return "thermal sheet resistance"; }

std::string ThermalSheetResistanceUnit::getSIUnit() const { return "K/(W*sq)"; }

} // namespace units
