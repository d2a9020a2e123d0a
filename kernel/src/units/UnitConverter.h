#pragma once

#include <map>
#include <string>

namespace units {

// The unit symbols of one quantity with their factors to SI. Lookups are exact and
// case-sensitive; the map's key order is the order in which messages list the symbols.
class UnitConverter {
public:
    explicit UnitConverter(const std::map<std::string, double>& factors);
    virtual ~UnitConverter() = default;
    UnitConverter(const UnitConverter&) = default;
    UnitConverter& operator=(const UnitConverter&) = default;

    // Both throw std::invalid_argument "invalid unit, can use: { ... }" for an unknown symbol.
    double toSI(double value, const std::string& unit) const;
    double fromSI(double valueSI, const std::string& unit) const;

    const std::map<std::string, double>& getUnitFactors() const { return unitFactors; }

private:
    double factorOf(const std::string& unit) const;

    std::map<std::string, double> unitFactors;
};

} // namespace units
