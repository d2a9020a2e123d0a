#include "fem/physics/laws/ThermTransferLawNoCpl.h"

namespace fem {

double ThermTransferLawNoCpl::current(double V, double, double) const
{
    return elTransferLaw->getCurrentDensity(V, 0.0, 1);
}

ThermTransferLawJouleHeating::Current ThermTransferLawNoCpl::currentWithDerivatives(double V, double, double) const
{
    return {elTransferLaw->getCurrentDensity(V, 0.0, 1), elTransferLaw->getCurrentDensityDerivative(V, 1), 0.0};
}

} // namespace fem
