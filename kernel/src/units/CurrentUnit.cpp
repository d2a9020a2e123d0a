/*
 * Describes current in A and mA; the factor 0.001 turns 20 mA into 0.02 A.
 */
#include "units/CurrentUnit.h"

namespace units {

CurrentUnit::CurrentUnit() : BaseUnit({{"A", 1.0}, {"mA", 0.001}}, "A") {}

CurrentUnit::~CurrentUnit() = default;

std::string CurrentUnit::getQuantityName() const { return "current"; }

std::string CurrentUnit::getSIUnit() const { return "A"; }

} // namespace units
