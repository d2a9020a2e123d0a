#pragma once

#include <string>
#include <vector>

#include "cmd/ChangeRequest.h"
#include "input/SweepParameters.h"

namespace cmd {

// One change request per sweep value, ascending, with the values converted to SI;
// Mesh.ElementSize values with a unit go into meshLengthUnit instead (when given),
// the unit of hmin and hmax.
std::vector<ChangeRequest> translateSweepParameters(const input::SweepParameters& sweep,
                                                    const std::string& meshLengthUnit = std::string());

} // namespace cmd
