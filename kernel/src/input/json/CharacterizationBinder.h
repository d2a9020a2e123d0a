#pragma once

#include "input/CharacterizationParameters.h"
#include "input/Enumerations.h"
#include "input/json/JsonValue.h"

namespace input::json {

// One element of "characterizations": a type name whose object gives the component and the
// two switches. An element naming two types keeps the later one.
CharacterizationProperty parseCharacterizationProperty(const input::json::Object& object);

// Overwrites all three fields of property from the object given for type.
void parseCharacterizationTypeEntry(CharacterizationType type, const input::json::Object& object,
                                    CharacterizationProperty& property);

} // namespace input::json
