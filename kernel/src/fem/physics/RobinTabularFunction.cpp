#include "fem/physics/RobinTabularFunction.h"

#include <stdexcept>

namespace fem {

RobinTabularFunction::RobinTabularFunction(const std::vector<double>& x, const std::vector<double>& y,
                                           const std::string& fileName)
{
    if (x.size() != y.size())
        throw std::invalid_argument("tabular robin values of file \"" + fileName +
                                    "\": the x and y columns differ in length");
    if (x.size() < 3)
        throw std::invalid_argument("tabular robin values of file \"" + fileName +
                                    "\": at least 3 rows are needed");
    if (!spline.init(x, y))
        throw std::invalid_argument("tabular robin values of file \"" + fileName +
                                    "\": no spline through the table (repeated x values)");
}

double RobinTabularFunction::getValue(double x) const
{
    double value = 0.0;
    spline.evaluate(x, value);
    return value;
}

double RobinTabularFunction::getDerivative(double x) const
{
    double value = 0.0;
    spline.evaluateDerivative(x, value);
    return value;
}

} // namespace fem
