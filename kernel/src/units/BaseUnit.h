#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "units/UnitConverter.h"

namespace units {

// A dimensioned value: always held in SI, together with the unit text it was given in and
// its quantity's own symbol table.
class BaseUnit {
public:
    BaseUnit(const std::map<std::string, double>& factors, const std::string& siUnit);
    BaseUnit(const BaseUnit&) = default;
    BaseUnit& operator=(const BaseUnit&) = default;
    virtual ~BaseUnit();

    virtual std::string getQuantityName() const = 0;
    virtual std::string getSIUnit() const = 0;

    virtual void setValue(double newValue, const std::string& newUnit);
    virtual void setValueSI(double newValue);
    virtual double getValueSI() const;
    virtual double getValueInUnit() const;
    virtual std::string getUnit() const;
    // Throws std::invalid_argument unless the value is a finite number above zero.
    virtual void checkPositive(const std::string& name) const;
    virtual const std::map<std::string, double>& getUnitFactors() const;
    virtual UnitConverter& getConverter();
    virtual const UnitConverter& getConverter() const;

    // Value and unit text; the symbol table is never written.
    template <class Archive>
    void serialize(Archive& archive, std::uint32_t version);

protected:
    double value = 0.0;
    std::string unit;
    UnitConverter converter;
};

} // namespace units
