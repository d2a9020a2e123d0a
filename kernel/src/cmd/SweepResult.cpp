#include "cmd/SweepResult.h"

#include <stdexcept>

#include <boost/filesystem/path.hpp>

#include "characterization/AggregateCharacterizer.h"
#include "cmd/FullModuleHandling.h"
#include "cmd/SweepDirMapping.h"
#include "cmd/TranslateSweepParameters.h"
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

SweepResult::Row SweepResult::makeRow(const std::vector<ChangeRequest>& changeRequests, StorageManager& storage)
{
    return {changeRequests, storage.queryCharacterizations()};
}

const ChangeRequest& SweepResult::findChangeRequest(const std::vector<ChangeRequest>& requests,
                                                    const std::string& extendedId)
{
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
        ContainerQuery kept(row.characterizations);
        kept.filter([quantity](const ContainerPtr& c) {
            return c->quantityIdentifier.characterizationQuantity == static_cast<int32_t>(quantity);
        });
        kept.sort(compareContainersByTime);
        if (kept.results.empty())
            throw std::logic_error("requested characterization quantity '" + characterizationQuantityLabel(quantity) +
                                   "' could not be found in result set");
        const auto& values = kept.results.back()->values;
        // A container without values has no total to report.
        if (values.empty())
            throw std::logic_error("requested characterization quantity '" + characterizationQuantityLabel(quantity) +
                                   "' could not be found in result set");
        column.push_back(values.back());
    }
    return column;
}

void SweepResult::collect(const input::SimulationParameters& parameters, SweepDirMapping* dirMapping,
                          SimulationInfo* simulationInfo)
{
    for (const auto& sweep : parameters.sweeps) {
        const std::string id = sweep.getExtendedId();
        parameterColumns[id] = getParameterColumn(id);
    }
    for (const auto& property : parameters.characterizations.characterizations)
        if (property.total) {
            const auto quantity = static_cast<fem::CharacterizationQuantity>(property.quantity);
            characterizationColumns[quantity] = getCharacterizationColumn(quantity);
        }

    const std::size_t n = parameterColumns.empty() ? 0 : parameterColumns.rbegin()->second.size();
    rowValid.assign(n, false);
    for (std::size_t r = 0; r < n; ++r) {
        rowValid[r] = true;
        if (!dirMapping || !simulationInfo)
            continue;
        std::vector<ChangeRequest> requests;
        for (const auto& sweep : parameters.sweeps) {
            const auto translated = translateSweepParameters(sweep);
            if (translated.empty())
                continue;
            const auto column = parameterColumns.find(translated.front().getExtendedId());
            if (column == parameterColumns.end() || r >= column->second.size())
                continue;
            ChangeRequest request = translated.front();
            request.value = column->second[r];
            requests.push_back(request);
        }
        const std::string name = dirMapping->getDirectoryName(requests);
        for (const auto& record : simulationInfo->convergenceInfos) {
            const bool matches =
                record.path == name || boost::filesystem::path(record.path).filename().generic_string() == name;
            if (matches)
                rowValid[r] = record.convergenceReached;
        }
    }

    characterization::AggregateCharacterizer aggregator;
    aggregator.aggregate(*this);
    for (const auto quantity : aggregator.getQuantities())
        characterizationColumns[quantity] = aggregator.getResult(quantity);

    if (parameters.fullModuleSimulation.enabled)
        processFullModuleSweepResult(parameters, *this, simulationInfo);
}

} // namespace cmd
