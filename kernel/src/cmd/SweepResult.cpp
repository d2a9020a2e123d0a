/*
 * Turns the per-step data of a finished sweep into table columns, one value per step in step
 * order. makeRow gathers one task's requests and stored characterisations into a row. From the
 * rows, collect builds a column per swept parameter and per characterisation marked total, sets
 * the validity bits, and hands the table to the aggregator and, if enabled, to the full-module
 * processing. The column getters throw std::logic_error when a row lacks the wanted value, so one
 * incomplete row ends the whole collection.
 */
#include "cmd/SweepResult.h"

#include <stdexcept>

#include "characterization/AggregateCharacterizer.h"
#include "cmd/FullModuleHandling.h"
#include "core/Interruption.h"
#include "fem/Vocabulary.h"
#include "info/SimulationInfo.h"
#include "input/KeywordTables.h"
#include "input/SimulationParameters.h"
#include "storage/StorageManager.h"

namespace cmd {

const std::string& characterizationQuantityLabel(fem::CharacterizationQuantity quantity)
{
    const auto it = characterizationQuantityNames.find(static_cast<int>(quantity));
    if (it == characterizationQuantityNames.end())
        throw std::out_of_range("invalid map<K, T> key");
    return it->second;
}

SweepResult::SweepResult(std::vector<Row> rows) : rows(std::move(rows)) {}

SweepResult::Row SweepResult::makeRow(const std::vector<ChangeRequest>& changeRequests, StorageManager& storage,
                                      bool converged, std::string stepName)
{
    return {changeRequests, storage.queryCharacterizations(), converged, std::move(stepName)};
}

const ChangeRequest& SweepResult::findChangeRequest(const std::vector<ChangeRequest>& requests,
                                                    const std::string& extendedId)
{
    // The first request with the id wins. The returned reference points into the given list and
    // lives no longer than that list.
    for (const auto& request : requests)
        if (request.getExtendedId() == extendedId)
            return request;
    throw std::logic_error("ChangeRequest with id '" + extendedId + "' could not be found in result set");
}

std::vector<double> SweepResult::getParameterColumn(const std::string& extendedId) const
{
    std::vector<double> column;
    column.reserve(rows.size());
    for (const auto& row : rows)
        column.push_back(findChangeRequest(row.changeRequests, extendedId).value);
    return column;
}

std::vector<double> SweepResult::getCharacterizationColumn(fem::CharacterizationQuantity quantity) const
{
    std::vector<double> column;
    column.reserve(rows.size());
    for (const auto& row : rows) {
        // The query is copied because filter and sort change it, while the row must keep its
        // containers for the next quantity.
        ContainerQuery kept(row.characterizations);
        kept.filter([quantity](const ContainerPtr& c) {
            return c->quantityIdentifier.characterizationQuantity == static_cast<int32_t>(quantity);
        });
        kept.sort(compareContainersByTime);
        if (kept.results.empty())
            throw std::logic_error("requested characterization quantity '" + characterizationQuantityLabel(quantity) +
                                   "' could not be found in result set");
        // Only the last container in the order of compareContainersByTime counts, and of it only
        // the last value: {1, 2} followed by {3, 5} gives 5.
        const auto& values = kept.results.back()->values;
        // A container without values has no total to report.
        if (values.empty())
            throw std::logic_error("requested characterization quantity '" + characterizationQuantityLabel(quantity) +
                                   "' could not be found in result set");
        column.push_back(values.back());
    }
    return column;
}

void SweepResult::collect(const input::SimulationParameters& parameters, SimulationInfo* simulationInfo)
{
    for (const auto& sweep : parameters.sweeps) {
        throwIfInterrupted();
        const std::string id = sweep.getExtendedId();
        parameterColumns[id] = getParameterColumn(id);
    }
    for (const auto& property : parameters.characterizations.characterizations)
        if (property.total) {
            throwIfInterrupted();
            const auto quantity = static_cast<fem::CharacterizationQuantity>(property.quantity);
            characterizationColumns[quantity] = getCharacterizationColumn(quantity);
        }

    // Each parameter column has one entry per row, so the size of any of them is the row count.
    // Without swept parameters no row gets a validity bit.
    const std::size_t n = parameterColumns.empty() ? 0 : parameterColumns.rbegin()->second.size();
    rowValid.assign(n, true);
    for (std::size_t r = 0; r < n && r < rows.size(); ++r)
        rowValid[r] = rows[r].converged;

    characterization::AggregateCharacterizer aggregator;
    // The aggregator receives this table itself, so the columns and validity bits above are put in
    // place first. Its results are stored by quantity and replace a column already collected for
    // the same one.
    aggregator.aggregate(*this);
    for (const auto quantity : aggregator.getQuantities())
        characterizationColumns[quantity] = aggregator.getResult(quantity);

    if (parameters.fullModuleSimulation.enabled)
        processFullModuleSweepResult(parameters, *this, simulationInfo);
}

} // namespace cmd
