/*
 * Describes length from nm up to m; with factor 1e-9, 150 nm become 1.5e-7 m.
 */
#include "units/LengthUnit.h"

namespace units {

LengthUnit::LengthUnit() : BaseUnit({{"cm", 0.01}, {"m", 1.0}, {"mm", 0.001}, {"nm", 1e-9}, {"um", 1e-6}}, "m") {}

LengthUnit::~LengthUnit() = default;

std::string LengthUnit::getQuantityName() const { return "length"; }

std::string LengthUnit::getSIUnit() const { return "m"; }

} // namespace units
