/*
 * Converts a prescribed value to SI once, in the constructor, and hands it out scaled per step. A
 * failed conversion does not stop construction: the exception is stored and getValueSI() throws it
 * again on each call, which getValueAtStep() passes on because it reads the value through that
 * method.
 */
#include "fem/physics/DirichletCondition.h"

#include <stdexcept>

#include "fem/Vocabulary.h"
#include "units/TemperatureUnit.h"
#include "units/VoltageUnit.h"

namespace fem {

namespace {

double convert(const input::DirichletConditionParameters& p)
{
    switch (p.base.solutionQuantity) {
    case SolutionQuantity::Potential: {
        units::VoltageUnit unit;
        unit.setValue(p.value, p.unit);
        return unit.getValueSI();
    }
    case SolutionQuantity::Temperature: {
        units::TemperatureUnit unit;
        unit.setValue(p.value, p.unit);
        return unit.getValueSI();
    }
    default: throw std::runtime_error("Unsupported solution quantity for dirichlet condition!");
    }
}

} // namespace

DirichletCondition::DirichletCondition(const input::DirichletConditionParameters& parameters,
                                       std::shared_ptr<StartupCurve> startupCurve)
    : parameters(parameters), startupCurve(std::move(startupCurve))
{
    try {
        valueSI = convert(this->parameters);
    } catch (...) {
        valueError = std::current_exception();
    }
}

double DirichletCondition::getValueSI() const
{
    if (valueError)
        std::rethrow_exception(valueError);
    return valueSI;
}

double DirichletCondition::getValueAtStep(unsigned step) const
{
    const double value = getValueSI();
    if (!startupCurve)
        return value;
    // With 0.6 V and a factor of 0.5 at this step the result is 0.3 V; without a curve the full
    // value holds at every step.
    return value * startupCurve->getFactor(step);
}

} // namespace fem
