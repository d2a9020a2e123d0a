#pragma once

#include "fem/physics/RobinBaseFunction.h"

namespace fem {

// F(x) = J0 (exp(q x / (n kB T)) - 1) - Jsc + Gp x.
class RobinDiodeFunction : public RobinBaseFunction {
public:
    RobinDiodeFunction(double darkSaturationCurrent, double shortCircuitCurrent, double parallelConductivity,
                       double temperature, double idealityFactor);
    double getValue(double x) const override;
    double getDerivative(double x) const override;

private:
    double J0;
    double Jsc;
    double Gp;
    double T;
    double n;
    double c0;
    double inverseThermalVoltage;
};

} // namespace fem
