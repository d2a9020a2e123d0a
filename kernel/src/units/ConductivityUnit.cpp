/*
 * Describes conductivity with S/m alone, so a value given in it is already in SI.
 */
#include "units/ConductivityUnit.h"

namespace units {

ConductivityUnit::ConductivityUnit() : BaseUnit({{"S/m", 1.0}}, "S/m") {}

ConductivityUnit::~ConductivityUnit() = default;

std::string ConductivityUnit::getQuantityName() const { return "conductivity"; }

std::string ConductivityUnit::getSIUnit() const { return "S/m"; }

} // namespace units
