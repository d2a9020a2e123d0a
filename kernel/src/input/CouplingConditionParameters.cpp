/*
 * Builds a coupling condition from its shared part and a numeric type, and checks both. The
 * conductivity is not a constructor argument, so it has to be set between construction and
 * validate for the types that need it.
 */
#include "input/CouplingConditionParameters.h"
#include "model/Vocabulary.h"

#include <stdexcept>

namespace input {

CouplingConditionParameters::CouplingConditionParameters(int type, const std::string& identifier, int meshIdentifier,
                                                         model::PdeType pdeType,
                                                         model::SolutionQuantity solutionQuantity)
    : base(identifier, meshIdentifier, pdeType, solutionQuantity), type(static_cast<CouplingConditionType>(type))
{
}

void CouplingConditionParameters::validate() const
{
    // Runs first so that the identifier is known to be non-empty before the messages below quote
    // it.
    base.validate();
    const std::string& id = base.identifier;
    if (type == CouplingConditionType::None)
        throw std::invalid_argument("missing type ('NONE') in coupling condition '" + id + "'");
    // A Shunt with conductivity 0 is refused; for types other than these two the conductivity is
    // not checked.
    if ((type == CouplingConditionType::CellInterConnection || type == CouplingConditionType::Shunt) &&
        conductivity <= 0.0)
        throw std::invalid_argument("invalid coupling condition '" + id + "', conductivity must be > 0");
}

} // namespace input
