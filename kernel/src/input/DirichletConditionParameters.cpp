/*
 * Takes the identity of a fixed-value boundary condition and checks that it is complete for the
 * mesh format in use. Construction checks nothing, so validate() has to be called once the members
 * are filled. The value counts in the unit named by the text beside it, and setValueSI() replaces
 * the two together.
 */
#include "input/DirichletConditionParameters.h"

#include "model/Vocabulary.h"
#include "units/TemperatureUnit.h"
#include "units/VoltageUnit.h"

#include <stdexcept>

namespace input {

DirichletConditionParameters::DirichletConditionParameters(int geomtype, const std::string& identifier,
                                                           int meshIdentifier, model::PdeType pdeType,
                                                           model::SolutionQuantity solutionQuantity)
    : base(identifier, meshIdentifier, pdeType, solutionQuantity),
      geomtype(static_cast<model::BoundaryGeomType>(geomtype))
{
}

void DirichletConditionParameters::validate(MeshFormatType meshFormatType) const
{
    base.validate();
    const std::string& id = base.identifier;
    if (unit.empty())
        throw std::invalid_argument("missing unit string for dirichlet condition '" + id + "'");
    // Priority 0 is the default and counts as not given; geomtype None is treated the same way for
    // the other format below.
    if (meshFormatType == MeshFormatType::Gmsh && priority == 0)
        throw std::invalid_argument("missing priority (" + std::to_string(priority) + ") for dirichlet condition '" +
                                    id + "' - " + "is required for gmsh mesh format");
    if (meshFormatType == MeshFormatType::SalomeUnv && geomtype == model::BoundaryGeomType::None)
        throw std::invalid_argument("missing 'geomtype' for dirichlet condition '" + id + "' - " +
                                    "is required for unv mesh format");
}

void DirichletConditionParameters::setValueSI(double valueSI)
{
    // The unit is chosen before the value is stored, so an unsupported quantity throws with both
    // members unchanged.
    switch (base.solutionQuantity) {
    case model::SolutionQuantity::Potential: unit = units::VoltageUnit().getSIUnit(); break;
    case model::SolutionQuantity::Temperature: unit = units::TemperatureUnit().getSIUnit(); break;
    default: throw std::runtime_error("Unsupported solution quantity in DirichletConditionParameters::setValueSI");
    }
    value = valueSI;
}

} // namespace input
