/*
 * Holds the key figures of one evaluation as plain numbers and archives them in a fixed order.
 */
#pragma once

#include <cstdint>

#include <cereal/cereal.hpp>

// Key figures of one maximum-power-point evaluation.
struct SolarCellCharacterizationDetail {
    double maximumPowerPoint = 0.0;   // V
    double maximumPower = 0.0;        // W
    double maximumPowerPerArea = 0.0; // W/m^2
    // By the usual definition, maximumPower divided by the product of openCircuitVoltage and
    // shortCircuitCurrent, hence without a unit.
    double fillFactor = 0.0;
    double openCircuitVoltage = 0.0;  // V
    double shortCircuitCurrent = 0.0; // A

    template <class Archive>
    void serialize(Archive& ar, std::uint32_t const /*version*/)
    {
        ar(CEREAL_NVP(maximumPowerPoint), CEREAL_NVP(maximumPower), CEREAL_NVP(maximumPowerPerArea),
           CEREAL_NVP(fillFactor), CEREAL_NVP(openCircuitVoltage), CEREAL_NVP(shortCircuitCurrent));
    }
};
