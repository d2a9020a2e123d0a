#pragma once

#include <string>

// Converts a value given with a bare unit text into SI, whatever its quantity.
class UnitHelper {
public:
    // The empty text leaves the value unchanged; a text no unit class accepts throws
    // std::runtime_error " UnitHelper::convertToSI: Unit not found: " + text.
    static double convertToSI(double value, const std::string& unit);
};
