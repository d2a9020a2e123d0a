/*
 * Describes the heat transfer coefficient with one symbol, W/(m^2*K); the brackets and the star
 * are part of the table key.
 */
#include "units/HeatTransferCoefficientUnit.h"

namespace units {

HeatTransferCoefficientUnit::HeatTransferCoefficientUnit() : BaseUnit({{"W/(m^2*K)", 1.0}}, "W/(m^2*K)") {}

HeatTransferCoefficientUnit::~HeatTransferCoefficientUnit() = default;

std::string HeatTransferCoefficientUnit::getQuantityName() const { return "heat transfer coefficient"; }

std::string HeatTransferCoefficientUnit::getSIUnit() const { return "W/(m^2*K)"; }

} // namespace units
