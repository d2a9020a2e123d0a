/*
 * Builds a Robin condition and checks the base data, the geometry type and, for one flux type, the
 * stack thickness. Unlike a Neumann condition, it needs a geometry type whatever the mesh format.
 */
#include "input/RobinConditionParameters.h"
#include "model/Vocabulary.h"

#include <stdexcept>

namespace input {

RobinConditionParameters::RobinConditionParameters(int geomtype, const std::string& identifier, int meshIdentifier,
                                                   model::PdeType pdeType, model::SolutionQuantity solutionQuantity)
    : base(identifier, meshIdentifier, pdeType, solutionQuantity),
      geomtype(static_cast<model::BoundaryGeomType>(geomtype))
{
}

void RobinConditionParameters::validate() const
{
    base.validate();
    if (geomtype == model::BoundaryGeomType::None)
        throw std::invalid_argument("missing 'geomtype' for robin condition '" + base.identifier + "'");
    // Only an exact zero is refused, and only for flux per area.
    if (fluxType == RobinBCFluxType::FluxPerArea && stackThickness.getValueSI() == 0.0)
        throw std::invalid_argument(
            "Robin boundary conditions with flux-per-area must have a non-zero stack thickness");
}

} // namespace input
