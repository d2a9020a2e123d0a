#pragma once

#include "input/CharacterizationProperty.h"
#include "input/Enumerations.h"
#include "model/Vocabulary.h"

#include <set>

namespace input {

class CharacterizationParameters {
public:
    virtual ~CharacterizationParameters() = default;

    void validate() const;

    std::set<CharacterizationProperty> characterizations;
};

// The model::CharacterizationQuantity of a component's characterisation type;
// std::logic_error for a pair that has none.
int translateCharacterizationQuantity(Component component, CharacterizationType type);

} // namespace input
