#pragma once

#include <map>
#include <string>
#include <vector>

#include "fem/Vocabulary.h"

namespace characterization {

// The columns of a sweep table as the characterisation reads them: parameter columns keyed by
// the change request's extended id (byte-wise order), characterisation columns by quantity,
// one validity bit per row. The sweep result of the task layer is one.
struct SweepTable {
    virtual ~SweepTable() = default;

    std::map<std::string, std::vector<double>> parameterColumns;
    std::map<fem::CharacterizationQuantity, std::vector<double>> characterizationColumns;
    std::vector<bool> rowValid;
};

} // namespace characterization
