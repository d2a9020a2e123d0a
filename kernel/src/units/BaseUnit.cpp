/*
 * Keeps a value in SI and remembers the unit it was given in. setValue converts on the way in, and
 * getValueInUnit converts back on each call, so changing the value means going through a setter
 * that updates both.
 */
#include "units/BaseUnit.h"

#include <cmath>
#include <sstream>
#include <stdexcept>

namespace units {

// The SI unit comes in as an argument because the pure virtual getSIUnit cannot be dispatched to
// the derived class during construction.
BaseUnit::BaseUnit(const std::map<std::string, double>& factors, const std::string& siUnit)
    : unit(siUnit), converter(factors)
{
}

BaseUnit::~BaseUnit() = default;

void BaseUnit::setValue(double newValue, const std::string& newUnit)
{
    // Convert first: an unknown symbol leaves the object as it was.
    const double valueSI = converter.toSI(newValue, newUnit);
    unit = newUnit;
    value = valueSI;
}

void BaseUnit::setValueSI(double newValue)
{
    unit = getSIUnit();
    value = newValue;
}

double BaseUnit::getValueSI() const { return value; }

double BaseUnit::getValueInUnit() const { return converter.fromSI(value, unit); }

std::string BaseUnit::getUnit() const { return unit; }

void BaseUnit::checkPositive(const std::string& name) const
{
    // NaN and infinity are no usable positive values either.
    if (std::isfinite(value) && value > 0.0)
        return;
    std::ostringstream message;
    // The number printed is the SI value: an area of -3 mm^2 is reported as -3e-06.
    message << name << " (" << getQuantityName() << ") must be a positive value (is " << value << ").";
    throw std::invalid_argument(message.str());
}

const std::map<std::string, double>& BaseUnit::getUnitFactors() const { return converter.getUnitFactors(); }

UnitConverter& BaseUnit::getConverter() { return converter; }

const UnitConverter& BaseUnit::getConverter() const { return converter; }

} // namespace units
