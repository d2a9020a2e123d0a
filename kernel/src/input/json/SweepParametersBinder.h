#pragma once

#include <vector>

#include "input/SweepParameters.h"
#include "input/json/JsonValue.h"

namespace input::json {

// When a range becomes its values: at once, or in expandSweepRanges once every sweep is read.
enum class RangeExpansion { now, later };

// One sweep object: the swept parameter, its target and conditions, and a value range that is
// checked here and expanded as `expansion` says (the values stay in the given unit).
SweepParameters parseSweepParameters(const input::json::Object& object, RangeExpansion expansion = RangeExpansion::now);

// The values of the sweeps' ranges, made only once the product of their counts is within
// maxSweepCombinations (std::invalid_argument otherwise): a few kilobytes of input must not
// take gigabytes before they are refused.
void expandSweepRanges(std::vector<SweepParameters>& sweeps);

void parseSweepValues(const input::json::Object& object, SweepParameters& sweep);
void parseSweepRange(const input::json::Object& object, SweepParameters& sweep);

} // namespace input::json
