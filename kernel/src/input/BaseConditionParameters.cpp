#include "input/BaseConditionParameters.h"

#include <stdexcept>
#include <utility>

namespace input {

BaseConditionParameters::BaseConditionParameters(std::string identifier, int meshIdentifier, fem::PdeType pdeType,
                                                 fem::SolutionQuantity solutionQuantity)
    : identifier(std::move(identifier)), meshIdentifier(meshIdentifier), pdeType(pdeType),
      solutionQuantity(solutionQuantity)
{
}

void BaseConditionParameters::validate() const
{
    if (identifier.empty())
        throw std::invalid_argument("missing condition identifier");
    if (pdeType == fem::PdeType::None)
        throw std::invalid_argument("condition has PdeType 'NONE'");
    if (solutionQuantity == fem::SolutionQuantity::None)
        throw std::invalid_argument("condition has SolutionQuantity 'NONE'");
}

} // namespace input
