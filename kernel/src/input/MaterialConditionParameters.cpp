/*
 * Builds a material condition from a numeric type and the data of its base condition, and
 * validates the base before the type.
 */
#include "input/MaterialConditionParameters.h"
#include "model/Vocabulary.h"

#include <stdexcept>

namespace input {

// The `type` inside the cast is the int parameter, which hides the member; the number is not
// range-checked here.
MaterialConditionParameters::MaterialConditionParameters(int type, const std::string& identifier, int meshIdentifier,
                                                         model::PdeType pdeType,
                                                         model::SolutionQuantity solutionQuantity)
    : base(identifier, meshIdentifier, pdeType, solutionQuantity), type(static_cast<MaterialConditionType>(type))
{
}

void MaterialConditionParameters::validate() const
{
    base.validate();
    if (type == MaterialConditionType::None)
        throw std::invalid_argument("missing type ('NONE') in material condition '" + base.identifier + "'");
}

} // namespace input
