/*
 * Derives power per area from the columns of a finished sweep and keeps it by quantity for later
 * lookup. aggregate() fills the map that getQuantities() and getResult() read, so it has to run
 * first. A sweep that lacks a needed column, or whose columns differ in length, adds no entry and
 * raises no error.
 */
#include "characterization/AggregateCharacterizer.h"

#include <string>

#include "characterization/SweepTable.h"
#include "fem/Vocabulary.h"

namespace characterization {

using namespace fem;

namespace {

const std::string potentialPrefix = "Condition.Dirichlet.Potential";

std::vector<double> columnOf(const SweepTable& result, CharacterizationQuantity quantity)
{
    const auto it = result.characterizationColumns.find(quantity);
    return it == result.characterizationColumns.end() ? std::vector<double>{} : it->second;
}

} // namespace

void AggregateCharacterizer::aggregate(const SweepTable& result)
{
    std::vector<double> voltage;
    for (const auto& [key, column] : result.parameterColumns) {
        // A prefix match, so whatever follows the prefix in the key, such as a target name, does
        // not matter.
        if (key.compare(0, potentialPrefix.size(), potentialPrefix) != 0)
            continue;
        // A potential swept on two targets has no single device voltage.
        if (!voltage.empty())
            return;
        voltage = column;
    }
    const auto current = columnOf(result, CharacterizationQuantity::SourceCurrentTopElectrode);
    const auto area = columnOf(result, CharacterizationQuantity::ElectrodeArea);
    if (voltage.empty() || current.empty() || area.empty() || voltage.size() != current.size() ||
        current.size() != area.size())
        return;
    std::vector<double> power(voltage.size());
    // Row by row: 0.5 V with a current of 2 over an area of 4 gives 0.25. The sign of the current
    // carries through.
    for (std::size_t k = 0; k < power.size(); ++k)
        power[k] = (voltage[k] * current[k]) / area[k];
    resultsByQuantity[CharacterizationQuantity::PowerPerArea] = power;
}

std::vector<CharacterizationQuantity> AggregateCharacterizer::getQuantities() const
{
    std::vector<CharacterizationQuantity> quantities;
    for (const auto& entry : resultsByQuantity)
        quantities.push_back(entry.first);
    return quantities;
}

std::vector<double> AggregateCharacterizer::getResult(CharacterizationQuantity quantity) const
{
    const auto it = resultsByQuantity.find(quantity);
    return it == resultsByQuantity.end() ? std::vector<double>{} : it->second;
}

} // namespace characterization
