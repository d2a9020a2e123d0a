/*
 * Builds an output condition from an integer type code and checks it: the base checks come first,
 * so their error wins, then a type of None is refused with the condition's identifier.
 */
#include "input/OutputConditionParameters.h"
#include "model/Vocabulary.h"

#include <stdexcept>

namespace input {

OutputConditionParameters::OutputConditionParameters(int type, const std::string& identifier, int meshIdentifier,
                                                     model::PdeType pdeType, model::SolutionQuantity solutionQuantity)
    : base(identifier, meshIdentifier, pdeType, solutionQuantity), type(static_cast<OutputConditionType>(type))
{
}

void OutputConditionParameters::validate() const
{
    base.validate();
    if (type == OutputConditionType::None)
        throw std::invalid_argument("missing type ('NONE') in output condition '" + base.identifier + "'");
}

} // namespace input
