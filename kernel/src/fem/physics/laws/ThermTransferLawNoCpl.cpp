/*
 * Takes the current from the subdomain's electric law at the voltage alone, so dJdT stays zero and
 * the sheet temperatures cannot change J.
 */
#include "fem/physics/laws/ThermTransferLawNoCpl.h"

namespace fem {

double ThermTransferLawNoCpl::current(double V, double, double) const
{
    return elTransferLaw->getCurrentDensity(V, 0.0, 1);
}

ThermTransferLawJouleHeating::Current ThermTransferLawNoCpl::currentWithDerivatives(double V, double, double) const
{
    Current c{0.0, 0.0, 0.0};
    elTransferLaw->evaluate(V, 0.0, 1, c.J, c.dJdV);
    return c;
}

} // namespace fem
