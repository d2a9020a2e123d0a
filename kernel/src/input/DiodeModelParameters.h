#pragma once

#include "units/ConductivityPerMeterUnit.h"
#include "units/CurrentDensityUnit.h"
#include "units/TemperatureUnit.h"

namespace input {

// Diode law parameters, shared by the electric coupling law and the diode Robin condition.
struct DiodeModelParameters {
    units::CurrentDensityUnit darkSaturationCurrent;
    units::CurrentDensityUnit shortCircuitCurrent;
    units::ConductivityPerMeterUnit parallelConductivity;
    units::TemperatureUnit temperature;
    double idealityFactor = 1.0;
};

} // namespace input
