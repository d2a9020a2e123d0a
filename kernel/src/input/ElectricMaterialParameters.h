#pragma once

#include "units/ElectricalResistanceUnit.h"
#include "units/MobilityUnit.h"

namespace input {

// Electric material of an electrode; type 0 is the electrode layer itself.
class ElectricMaterialParameters {
public:
    virtual ~ElectricMaterialParameters() = default;

    int materialType = 0;
    units::ElectricalResistanceUnit rSquare;
    units::MobilityUnit mobility;
};

} // namespace input
