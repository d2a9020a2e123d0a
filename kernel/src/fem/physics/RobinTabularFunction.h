#pragma once

#include <string>
#include <vector>

#include "fem/physics/RobinBaseFunction.h"
#include "interpolation/SplineInterpolation.h"

namespace fem {

// The flux read from a table (x, y in SI): cubic spline inside, tangent lines outside.
class RobinTabularFunction : public RobinBaseFunction {
public:
    // Throws std::invalid_argument naming the file when the table cannot carry a
    // spline: unequal columns, fewer than 3 rows, x not strictly rising.
    RobinTabularFunction(const std::vector<double>& x, const std::vector<double>& y, const std::string& fileName);
    double getValue(double x) const override;
    double getDerivative(double x) const override;

private:
    interpolation::SplineInterpolation spline;
};

} // namespace fem
