/*
 * Validates the condition lists one after another; an exception from one condition ends the call,
 * so later ones stay unchecked.
 */
#include "input/ConditionParameters.h"

namespace input {

void ConditionParameters::validate(MeshFormatType meshFormatType) const
{
    // Dirichlet and Neumann conditions are the two kinds whose checks depend on the mesh format.
    for (const auto& c : dirichlet)
        c.validate(meshFormatType);
    for (const auto& c : neumann)
        c.validate(meshFormatType);
    for (const auto& c : robin)
        c.validate();
    for (const auto& c : material)
        c.validate();
    for (const auto& c : output)
        c.validate();
    for (const auto& c : coupling)
        c.validate();
}

} // namespace input
