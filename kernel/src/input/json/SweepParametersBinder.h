#pragma once

#include "input/SweepParameters.h"
#include "input/json/JsonValue.h"

namespace input::json {

// One sweep object: the swept parameter, its target and conditions, and a value range that is
// expanded here (the values stay in the given unit).
SweepParameters parseSweepParameters(const input::json::Object& object);

void parseSweepValues(const input::json::Object& object, SweepParameters& sweep);
void parseSweepRange(const input::json::Object& object, SweepParameters& sweep);

} // namespace input::json
