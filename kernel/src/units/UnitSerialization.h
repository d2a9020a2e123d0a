/*
 * Defines the serialize templates that the unit classes only declare. Saving and loading run
 * through the same functions: a concrete unit hands over to BaseUnit, which passes its two fields
 * to the archive.
 */
#pragma once

// Serialisation of the unit objects; include before using a unit object with an archive.
// A unit class writes only its base part, which holds the SI value and the unit text.

#include <cereal/cereal.hpp>
#include <cereal/types/base_class.hpp>
#include <cereal/types/string.hpp>

#include "units/Units.h"

// The names are keys in text archives such as JSON, while binary archives rely on the order of the
// fields; changing either breaks reading stored data. The version argument is ignored.
template <class Archive>
void units::BaseUnit::serialize(Archive& archive, std::uint32_t)
{
    archive(cereal::make_nvp("value", value), cereal::make_nvp("unit", unit));
}

// The base part becomes a nested entry named "BaseUnit", so a text archive has value and unit one
// level below the object.
#define VANTO_UNIT_SERIALIZE(Class)                                                                                    \
    template <class Archive>                                                                                           \
    void units::Class::serialize(Archive& archive, std::uint32_t)                                                      \
    {                                                                                                                  \
        archive(cereal::make_nvp("BaseUnit", cereal::base_class<units::BaseUnit>(this)));                              \
    }

// A class that declares serialize but has no entry here fails to link once it is archived.
VANTO_UNIT_SERIALIZE(LengthUnit)
VANTO_UNIT_SERIALIZE(ConductanceUnit)
VANTO_UNIT_SERIALIZE(ConductivityUnit)
VANTO_UNIT_SERIALIZE(ConductivityPerMeterUnit)
VANTO_UNIT_SERIALIZE(MobilityUnit)
VANTO_UNIT_SERIALIZE(VoltageUnit)
VANTO_UNIT_SERIALIZE(CurrentUnit)
VANTO_UNIT_SERIALIZE(LinCurrentDensityUnit)
VANTO_UNIT_SERIALIZE(CurrentDensityUnit)
VANTO_UNIT_SERIALIZE(TemperatureUnit)
VANTO_UNIT_SERIALIZE(TimeUnit)
VANTO_UNIT_SERIALIZE(PowerUnit)
VANTO_UNIT_SERIALIZE(PowerPerLengthUnit)
VANTO_UNIT_SERIALIZE(PowerPerAreaUnit)
VANTO_UNIT_SERIALIZE(AreaUnit)
VANTO_UNIT_SERIALIZE(ElectricalResistanceUnit)
VANTO_UNIT_SERIALIZE(ThermalConductanceUnit)
VANTO_UNIT_SERIALIZE(ThermalConductivityUnit)
VANTO_UNIT_SERIALIZE(ThermalSheetResistanceUnit)
VANTO_UNIT_SERIALIZE(EnergyUnit)
VANTO_UNIT_SERIALIZE(HeatTransferCoefficientUnit)
VANTO_UNIT_SERIALIZE(LuminanceUnit)
VANTO_UNIT_SERIALIZE(LuminousIntensityUnit)
VANTO_UNIT_SERIALIZE(LuminanceCurrentEfficiencyUnit)

#undef VANTO_UNIT_SERIALIZE
