/*
 * Describes conductivity per meter with S/m^2 as its one symbol; table key, base argument and
 * getSIUnit must keep the same spelling.
 */
#include "units/ConductivityPerMeterUnit.h"

namespace units {

ConductivityPerMeterUnit::ConductivityPerMeterUnit() : BaseUnit({{"S/m^2", 1.0}}, "S/m^2") {}

ConductivityPerMeterUnit::~ConductivityPerMeterUnit() = default;

std::string ConductivityPerMeterUnit::getQuantityName() const { return "conductivity per meter"; }

std::string ConductivityPerMeterUnit::getSIUnit() const { return "S/m^2"; }

} // namespace units
