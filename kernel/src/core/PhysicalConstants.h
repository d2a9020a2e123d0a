#pragma once

// The physical constants every law, Robin function and expression uses: one value of each.
namespace constants {

inline constexpr double vacuumPermittivity = 8.854187817e-12; // F/m
inline constexpr double elementaryCharge = 1.60217653e-19;    // C
inline constexpr double boltzmann = 1.38064852e-23;           // J/K
inline constexpr double speedOfLight = 299792458.0;           // m/s
inline constexpr double planck = 6.62606896e-34;              // J s
inline constexpr double electronMass = 9.1e-31;               // kg

} // namespace constants
