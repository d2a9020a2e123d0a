#pragma once

#include "model/Vocabulary.h"

namespace input {

// One requested characterisation; `quantity` is a model::CharacterizationQuantity value.
struct CharacterizationProperty {
    int quantity = 0;
    bool total = false;
    bool localDistribution = false;

    // Requests are held by quantity alone.
    bool operator<(const CharacterizationProperty& other) const { return quantity < other.quantity; }
};

} // namespace input
