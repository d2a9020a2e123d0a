/*
 * Sets the scale that turns the function's flux into one per length of boundary line: at
 * construction for a flux per area, on each binding of elements for a total flux.
 */
#include "fem/physics/RobinCondition.h"

namespace fem {

RobinCondition::RobinCondition(const input::RobinConditionParameters& parameters)
    : parameters(parameters), function(createRobinFunction(parameters)), fluxType(static_cast<int>(parameters.fluxType))
{
    // A flux per area times the stack thickness is a flux per length: 100 A/m2 over 0.001 m gives
    // 0.1 A/m.
    if (parameters.fluxType == input::RobinBCFluxType::FluxPerArea)
        fluxScale = parameters.stackThickness.getValueSI();
}

void RobinCondition::setEntities(const Entities& elements)
{
    ElementCondition::setEntities(elements);
    if (parameters.fluxType == input::RobinBCFluxType::TotalFlux)
        fluxScale = totalFluxScale(entities, parameters.base.identifier);
}

} // namespace fem
