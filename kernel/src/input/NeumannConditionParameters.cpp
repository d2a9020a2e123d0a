/*
 * Builds a Neumann condition and checks it before use. The common base checks run first, then
 * presence of values and unit, then whether the unit fits the flux type and the solved equation,
 * and last what the mesh format demands. The first failure is thrown as std::invalid_argument
 * naming the condition where the message carries its identifier.
 */
#include "input/NeumannConditionParameters.h"

#include "model/Vocabulary.h"
#include "units/CurrentUnit.h"
#include "units/LinCurrentDensityUnit.h"
#include "units/PowerPerLengthUnit.h"
#include "units/PowerUnit.h"

#include <stdexcept>

namespace input {
namespace {

// Tries the text on a throwaway unit object: an exception from setValue means that this kind of
// unit does not know it.
template <typename Unit>
bool acceptsUnit(const std::string& text)
{
    try {
        Unit unit;
        unit.setValue(1.0, text);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// A flux that is zero everywhere needs no meaningful unit.
bool hasNonZeroValue(const std::vector<double>& values)
{
    if (values.size() == 1)
        return values[0] != 0.0;
    if (values.size() == 2)
        return values[0] != 0.0 || values[1] != 0.0;
    return false;
}

} // namespace

// Inside the initialiser's cast, geomtype is the int parameter, which hides the member of the same
// name.
NeumannConditionParameters::NeumannConditionParameters(int geomtype, const std::string& identifier, int meshIdentifier,
                                                       model::PdeType pdeType, model::SolutionQuantity solutionQuantity)
    : base(identifier, meshIdentifier, pdeType, solutionQuantity),
      geomtype(static_cast<model::BoundaryGeomType>(geomtype))
{
}

void NeumannConditionParameters::validate(MeshFormatType meshFormatType) const
{
    base.validate();
    const std::string& id = base.identifier;
    if (values.empty())
        throw std::invalid_argument("missing values in neumann condition '" + id + "'");
    if (unit.empty())
        throw std::invalid_argument("missing unit string for neumann condition '" + id + "'");
    // The flux type enumeration is shared with Robin conditions, which do accept this kind given a
    // stack thickness.
    if (fluxType == RobinBCFluxType::FluxPerArea)
        throw std::invalid_argument("Neumann boundary conditions do not support flux per area values");

    // A single 0.0 skips the unit check, while {0.0, 2.0} goes through it. An empty unit was
    // already refused above, even for a zero flux.
    if (hasNonZeroValue(values)) {
        const bool electric = base.pdeType == model::PdeType::ElectricTransfer &&
                              base.solutionQuantity == model::SolutionQuantity::Potential;
        const bool thermal = base.pdeType == model::PdeType::ThermalTransfer &&
                             base.solutionQuantity == model::SolutionQuantity::Temperature;
        // Stays true when no branch below applies, so only the four listed pairings of flux type
        // and equation test the unit.
        bool accepted = true;
        if (fluxType == RobinBCFluxType::TotalFlux && electric)
            accepted = acceptsUnit<units::CurrentUnit>(unit);
        else if (fluxType == RobinBCFluxType::TotalFlux && thermal)
            accepted = acceptsUnit<units::PowerUnit>(unit);
        else if (fluxType == RobinBCFluxType::FluxPerLength && electric)
            accepted = acceptsUnit<units::LinCurrentDensityUnit>(unit);
        else if (fluxType == RobinBCFluxType::FluxPerLength && thermal)
            accepted = acceptsUnit<units::PowerPerLengthUnit>(unit);
        if (!accepted)
            throw std::invalid_argument("Wrong combination of unit (" + unit +
                                        "), PDE type and flux type for Neumann boundary condition " + id);
    }

    // Priority 0 counts as not given.
    if (meshFormatType == MeshFormatType::Gmsh && priority == 0)
        throw std::invalid_argument("missing priority for neumann condition '" + id + "' - " +
                                    "is required for gmsh mesh type");
    if (meshFormatType == MeshFormatType::SalomeUnv && geomtype == model::BoundaryGeomType::None)
        throw std::invalid_argument("missing 'geomtype' for neumann condition '" + id + "' - " +
                                    "is required for unv mesh type");
}

} // namespace input
