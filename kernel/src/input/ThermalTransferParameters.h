/*
 * Holds a sheet's thermal resistance; with enabled false, error messages call it "not given".
 */
#pragma once

#include "units/ThermalSheetResistanceUnit.h"

namespace input {

class ThermalTransferParameters {
public:
    virtual ~ThermalTransferParameters() = default;

    bool enabled = false;
    units::ThermalSheetResistanceUnit rThermal;
};

} // namespace input
