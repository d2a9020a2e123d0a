/*
 * Converts between a symbol and SI by one factor per symbol: multiplying leads to SI, dividing
 * leads back, and both share the same checked lookup.
 */
#include "units/UnitConverter.h"

#include <stdexcept>

namespace units {

UnitConverter::UnitConverter(const std::map<std::string, double>& factors) : unitFactors(factors) {}

double UnitConverter::factorOf(const std::string& unit) const
{
    const auto it = unitFactors.find(unit);
    if (it != unitFactors.end())
        return it->second;
    // With the keys A and mA the text ends in "{ A mA }".
    std::string message = "invalid unit, can use: { ";
    for (const auto& entry : unitFactors)
        message += entry.first + " ";
    throw std::invalid_argument(message + "}");
}

double UnitConverter::toSI(double value, const std::string& unit) const { return value * factorOf(unit); }

double UnitConverter::fromSI(double valueSI, const std::string& unit) const { return valueSI / factorOf(unit); }

} // namespace units
