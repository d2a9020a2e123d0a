/*
 * Fills and checks the part that condition records share. Construction accepts any values;
 * validate has to be called to refuse an empty identifier or a kind left at None.
 */
#include "input/BaseConditionParameters.h"
#include "model/Vocabulary.h"

#include <stdexcept>
#include <utility>

namespace input {

BaseConditionParameters::BaseConditionParameters(std::string identifier, int meshIdentifier, model::PdeType pdeType,
                                                 model::SolutionQuantity solutionQuantity)
    : identifier(std::move(identifier)), meshIdentifier(meshIdentifier), pdeType(pdeType),
      solutionQuantity(solutionQuantity)
{
}

// Throws at the first failed check, so one call reports one problem. The mesh identifier is not
// checked here.
void BaseConditionParameters::validate() const
{
    if (identifier.empty())
        throw std::invalid_argument("missing condition identifier");
    if (pdeType == model::PdeType::None)
        throw std::invalid_argument("condition has PdeType 'NONE'");
    if (solutionQuantity == model::SolutionQuantity::None)
        throw std::invalid_argument("condition has SolutionQuantity 'NONE'");
}

} // namespace input
