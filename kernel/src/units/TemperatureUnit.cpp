/*
 * Describes temperature in K alone; a table of pure factors could not express a scale with an
 * offset.
 */
#include "units/TemperatureUnit.h"

namespace units {

TemperatureUnit::TemperatureUnit() : BaseUnit({{"K", 1.0}}, "K") {}

TemperatureUnit::~TemperatureUnit() = default;

std::string TemperatureUnit::getQuantityName() const { return "temperature"; }

std::string TemperatureUnit::getSIUnit() const { return "K"; }

} // namespace units
