#pragma once

#include <map>
#include <string>
#include <vector>

#include "input/Enumerations.h"

namespace cmd {

// The sweep table: one row per sweep step, parameter columns keyed by the change request's
// extended id (byte-wise order), characterisation columns by quantity, one validity bit per row.
class SweepResult {
public:
    SweepResult() = default;
    virtual ~SweepResult() = default;

    std::map<std::string, std::vector<double>> parameterColumns;
    std::map<fem::CharacterizationQuantity, std::vector<double>> characterizationColumns;
    std::vector<bool> rowValid;
};

} // namespace cmd
