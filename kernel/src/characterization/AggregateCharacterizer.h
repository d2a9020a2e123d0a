#pragma once

#include <map>
#include <vector>

#include "fem/Vocabulary.h"

namespace characterization {

struct SweepTable;

// Quantities that combine sweep-table columns row by row: the power per device area
// V * I / A from the swept potential, the top source current and the electrode area.
class AggregateCharacterizer {
public:
    AggregateCharacterizer() = default;
    virtual ~AggregateCharacterizer() = default;

    void aggregate(const SweepTable& result);
    std::vector<fem::CharacterizationQuantity> getQuantities() const;
    // Empty for a quantity that was not aggregated.
    std::vector<double> getResult(fem::CharacterizationQuantity quantity) const;

private:
    std::map<fem::CharacterizationQuantity, std::vector<double>> resultsByQuantity;
};

} // namespace characterization
