/*
 * Checks a flux table once, in the constructor, and fits a spline through it, so that both
 * look-ups can go straight to the spline without checks of their own. The negated comparison in
 * the row loop also refuses a NaN in x, because every comparison with NaN is false.
 */
#include "fem/physics/RobinTabularFunction.h"

#include <stdexcept>
#include <string>

namespace fem {

RobinTabularFunction::RobinTabularFunction(const std::vector<double>& x, const std::vector<double>& y,
                                           const std::string& fileName)
{
    // Comes first because the later checks measure and walk x alone.
    if (x.size() != y.size())
        throw std::invalid_argument("tabular robin values of file \"" + fileName +
                                    "\": the x and y columns differ in length");
    if (x.size() < 3)
        throw std::invalid_argument("tabular robin values of file \"" + fileName + "\": at least 3 rows are needed");
    // The spline neither sorts nor checks its abscissae: a falling or repeated x
    // would give wrong or non-finite fluxes without any error.
    for (std::size_t i = 0; i + 1 < x.size(); ++i)
        if (!(x[i] < x[i + 1]))
            throw std::invalid_argument("tabular robin values of file \"" + fileName +
                                        "\": the x values must rise strictly (table row " + std::to_string(i + 2) +
                                        ")");
    if (!spline.init(x, y))
        throw std::invalid_argument("tabular robin values of file \"" + fileName + "\": no spline through the table");
}

double RobinTabularFunction::getValue(double x) const
{
    // The spline hands its result back through the reference argument, not as a return value.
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
