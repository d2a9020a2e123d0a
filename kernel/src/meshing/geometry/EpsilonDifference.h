#pragma once

namespace meshing {

// Relative difference of a and b in units of the double epsilon (2^-52);
// the largest double when they can never compare equal.
double epsilonDifference(double a, double b);

inline bool withinEpsilons(double a, double b, double limit) { return epsilonDifference(a, b) <= limit; }

} // namespace meshing
