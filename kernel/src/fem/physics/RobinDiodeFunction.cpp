#include "fem/physics/RobinDiodeFunction.h"

#include <cmath>

namespace fem {

namespace {

constexpr double elementaryCharge = 1.60217653e-19;
constexpr double boltzmann = 1.38064852e-23;

} // namespace

RobinDiodeFunction::RobinDiodeFunction(double darkSaturationCurrent, double shortCircuitCurrent,
                                       double parallelConductivity, double temperature, double idealityFactor)
    : J0(darkSaturationCurrent), Jsc(shortCircuitCurrent), Gp(parallelConductivity), T(temperature),
      n(idealityFactor), c0(-darkSaturationCurrent - shortCircuitCurrent),
      inverseThermalVoltage(elementaryCharge / (temperature * boltzmann * idealityFactor))
{
}

double RobinDiodeFunction::getValue(double x) const
{
    return J0 * std::exp(inverseThermalVoltage * x) + Gp * x + c0;
}

double RobinDiodeFunction::getDerivative(double x) const
{
    return inverseThermalVoltage * J0 * std::exp(inverseThermalVoltage * x) + Gp;
}

} // namespace fem
