/*
 * Describes power from nW up to W; with factor 1e-6, 40 uW become 4e-5 W.
 */
#include "units/PowerUnit.h"

namespace units {

PowerUnit::PowerUnit() : BaseUnit({{"W", 1.0}, {"mW", 0.001}, {"nW", 1e-9}, {"uW", 1e-6}}, "W") {}

PowerUnit::~PowerUnit() = default;

std::string PowerUnit::getQuantityName() const { return "power"; }

std::string PowerUnit::getSIUnit() const { return "W"; }

} // namespace units
