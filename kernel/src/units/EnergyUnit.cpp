/*
 * Describes energy from eV up to MJ, with J as SI.
 */
#include "units/EnergyUnit.h"

namespace units {

// MJ and mJ differ only in case but by 1e9.
EnergyUnit::EnergyUnit()
    : BaseUnit(
          {{"J", 1.0}, {"KJ", 1e3}, {"MJ", 1e6}, {"eV", 1.6021766208e-19}, {"mJ", 0.001}, {"nJ", 1e-9}, {"uJ", 1e-6}},
          "J")
{
}

EnergyUnit::~EnergyUnit() = default;

std::string EnergyUnit::getQuantityName() const { return "energy"; }

std::string EnergyUnit::getSIUnit() const { return "J"; }

} // namespace units
