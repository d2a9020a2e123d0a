#include "fem/physics/RobinCondition.h"

namespace fem {

RobinCondition::RobinCondition(const input::RobinConditionParameters& parameters)
    : parameters(parameters), function(createRobinFunction(parameters)),
      fluxType(static_cast<int>(parameters.fluxType))
{
    if (parameters.fluxType == input::RobinBCFluxType::FluxPerArea)
        fluxScale = parameters.stackThickness.getValueSI();
}

void RobinCondition::setEntities(const std::set<Element*>& elements)
{
    ElementCondition::setEntities(elements);
    if (parameters.fluxType == input::RobinBCFluxType::TotalFlux)
        fluxScale = 1.0 / totalLineLength(entities);
}

} // namespace fem
