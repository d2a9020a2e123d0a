/*
 * Gives a flux linear in the solution value: zero at x = b, with the slope a as its constant
 * derivative.
 */
#pragma once

#include "fem/physics/RobinBaseFunction.h"

namespace fem {

// F(x) = (x - b) a.
class RobinLinearFunction : public RobinBaseFunction {
public:
    RobinLinearFunction(double a, double b) : a(a), b(b) {}
    double getValue(double x) const override { return (x - b) * a; }
    double getDerivative(double) const override { return a; }

private:
    double a;
    double b;
};

} // namespace fem
