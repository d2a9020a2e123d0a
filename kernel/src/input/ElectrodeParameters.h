/*
 * Bundles the input of one electrode; validate() covers electric transfer, mesh and thickness, but
 * reads neither thermalTransfer nor the electrode's own enabled flag.
 */
#pragma once

#include "input/ElectricTransferParameters.h"
#include "input/MeshParameters.h"
#include "input/ThermalTransferParameters.h"
#include "units/LengthUnit.h"

namespace input {

class ElectrodeParameters {
public:
    virtual ~ElectrodeParameters() = default;

    void validate() const;

    bool enabled = false;
    ElectricTransferParameters electricTransfer;
    ThermalTransferParameters thermalTransfer;
    MeshParameters mesh;
    units::LengthUnit thickness;
};

} // namespace input
