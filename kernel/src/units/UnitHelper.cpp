/*
 * Finds the quantity a bare unit text belongs to by asking one object of each unit class for its
 * factor table, then lets the matching object do the conversion.
 */
#include "units/UnitHelper.h"

#include <memory>
#include <stdexcept>
#include <vector>

#include "units/Units.h"

double UnitHelper::convertToSI(double value, const std::string& unit)
{
    // A new unit class must be added here, or its symbols end in the exception below. The objects
    // are built anew on each call, so setting a value on one leaves no state behind.
    const std::vector<std::shared_ptr<units::BaseUnit>> candidates{
        std::make_shared<units::LengthUnit>(),
        std::make_shared<units::ConductanceUnit>(),
        std::make_shared<units::ConductivityUnit>(),
        std::make_shared<units::ConductivityPerMeterUnit>(),
        std::make_shared<units::MobilityUnit>(),
        std::make_shared<units::VoltageUnit>(),
        std::make_shared<units::CurrentUnit>(),
        std::make_shared<units::LinCurrentDensityUnit>(),
        std::make_shared<units::CurrentDensityUnit>(),
        std::make_shared<units::TemperatureUnit>(),
        std::make_shared<units::TimeUnit>(),
        std::make_shared<units::PowerUnit>(),
        std::make_shared<units::PowerPerLengthUnit>(),
        std::make_shared<units::AreaUnit>(),
        std::make_shared<units::ElectricalResistanceUnit>(),
        std::make_shared<units::ThermalSheetResistanceUnit>(),
        std::make_shared<units::ThermalConductanceUnit>(),
        std::make_shared<units::ThermalConductivityUnit>(),
        std::make_shared<units::HeatTransferCoefficientUnit>(),
        std::make_shared<units::PowerPerAreaUnit>(),
        std::make_shared<units::EnergyUnit>(),
        std::make_shared<units::LuminanceUnit>(),
        std::make_shared<units::LuminousIntensityUnit>(),
        std::make_shared<units::LuminanceCurrentEfficiencyUnit>(),
    };
    // Returns before the search, so a value without a unit never reaches the throw.
    if (unit.empty())
        return value;
    // No symbol belongs to two quantities, so the first match is the only one.
    for (const auto& candidate : candidates) {
        // The match is exact: 5 with "mA" passes LengthUnit by, stops at CurrentUnit and gives
        // 0.005.
        if (candidate->getUnitFactors().count(unit) != 0) {
            candidate->setValue(value, unit);
            return candidate->getValueSI();
        }
    }
    throw std::runtime_error(" UnitHelper::convertToSI: Unit not found: " + unit);
}
