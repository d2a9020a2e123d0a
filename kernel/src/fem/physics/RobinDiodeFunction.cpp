/*
 * Evaluates a one-diode current law and its slope, with the two terms that do not depend on x
 * worked out once in the constructor. Temperature and ideality factor must be nonzero, since both
 * are in a divisor.
 */
#include "fem/physics/RobinDiodeFunction.h"

#include <cmath>

#include "core/PhysicalConstants.h"

namespace fem {

RobinDiodeFunction::RobinDiodeFunction(double darkSaturationCurrent, double shortCircuitCurrent,
                                       double parallelConductivity, double temperature, double idealityFactor)
    : J0(darkSaturationCurrent), Jsc(shortCircuitCurrent), Gp(parallelConductivity), T(temperature), n(idealityFactor),
      c0(-darkSaturationCurrent - shortCircuitCurrent),
      inverseThermalVoltage(constants::elementaryCharge / (temperature * constants::boltzmann * idealityFactor))
{
}

// c0 holds -J0 - Jsc, so at x = 0 the exponential term gives J0 and the result is -Jsc.
double RobinDiodeFunction::getValue(double x) const { return J0 * std::exp(inverseThermalVoltage * x) + Gp * x + c0; }

double RobinDiodeFunction::getDerivative(double x) const
{
    return inverseThermalVoltage * J0 * std::exp(inverseThermalVoltage * x) + Gp;
}

} // namespace fem
