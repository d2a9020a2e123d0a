#pragma once

#include <vector>

#include "cmd/ChangeRequest.h"
#include "input/SweepParameters.h"

namespace cmd {

// One change request per sweep value, ascending, with the values converted to SI.
std::vector<ChangeRequest> translateSweepParameters(const input::SweepParameters& sweep);

} // namespace cmd
