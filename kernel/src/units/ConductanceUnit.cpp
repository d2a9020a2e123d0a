/*
 * Describes conductance by a one-entry table in which S, the SI symbol, has factor 1.
 */
#include "units/ConductanceUnit.h"

namespace units {

ConductanceUnit::ConductanceUnit() : BaseUnit({{"S", 1.0}}, "S") {}

ConductanceUnit::~ConductanceUnit() = default;

std::string ConductanceUnit::getQuantityName() const { return "conductance"; }

std::string ConductanceUnit::getSIUnit() const { return "S"; }

} // namespace units
