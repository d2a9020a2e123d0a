#pragma once

#include "input/SweepParameters.h"
#include "input/json/JsonValue.h"

namespace input::json {

// One sweep object: the swept parameter, its target and conditions, and a value range that is
// expanded here (the values stay in the given unit).
SweepParameters parseSweepParameters(const json_spirit::Object& object);

void parseSweepValues(const json_spirit::Object& object, SweepParameters& sweep);
void parseSweepRange(const json_spirit::Object& object, SweepParameters& sweep);

} // namespace input::json
