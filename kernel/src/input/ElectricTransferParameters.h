#pragma once

#include "input/ConvergenceParameters.h"
#include "input/ElectricMaterialParameters.h"

#include <map>

namespace input {

class ElectricTransferParameters {
public:
    virtual ~ElectricTransferParameters() = default;

    // Keeps an entry already present under the material's type.
    void addMaterialParameters(const ElectricMaterialParameters& material);
    // Throws std::invalid_argument for a type without entry.
    const ElectricMaterialParameters& getMaterialParameters(int materialType) const;
    ElectricMaterialParameters& getMaterialParameters(int materialType);

    void validate() const;

    bool enabled = false;
    ConvergenceParameters convergenceParameters;
    std::map<int, ElectricMaterialParameters> materials;
};

} // namespace input
