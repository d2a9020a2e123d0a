/*
 * Declares the heat transfer coefficient as a unit class that supplies names through overrides and
 * leaves conversion to its base.
 */
#pragma once

#include <cstdint>
#include <string>

#include "units/BaseUnit.h"

namespace units {

class HeatTransferCoefficientUnit : public BaseUnit {
public:
    HeatTransferCoefficientUnit();
    ~HeatTransferCoefficientUnit() override;

    std::string getQuantityName() const override;
    std::string getSIUnit() const override;

    // Defined in UnitSerialization.h, which must be included where an archive is used.
    template <class Archive>
    void serialize(Archive& archive, std::uint32_t version);
};

} // namespace units
