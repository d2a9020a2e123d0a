#pragma once

#include <map>
#include <string>
#include <vector>

#include "characterization/SweepTable.h"
#include "cmd/ChangeRequest.h"
#include "fem/Vocabulary.h"
#include "output/storage/QueryFunctors.h"

class SimulationInfo;
class StorageManager;

namespace input {
class SimulationParameters;
}

namespace cmd {

// The sweep table of a finished sweep, one row per sweep step (the columns are those of
// characterization::SweepTable), with the step data it is collected from.
class SweepResult : public characterization::SweepTable {
public:
    // One sweep step: its change requests, the characterisation results it stored, whether its
    // task converged and the name of its step directory.
    struct Row {
        std::vector<ChangeRequest> changeRequests;
        ContainerQuery characterizations;
        bool converged = true;
        std::string stepName;
    };

    SweepResult() = default;
    explicit SweepResult(std::vector<Row> rows);
    ~SweepResult() override = default;

    // The row of one task: a copy of its requests and every characterisation container in its
    // storage (a file storage reads them all back).
    static Row makeRow(const std::vector<ChangeRequest>& changeRequests, StorageManager& storage, bool converged = true,
                       std::string stepName = {});

    // Fills the columns and the validity bits (a row is valid when its task converged), in time
    // linear in the rows; simulationInfo may be null. Stops on an interruption between columns.
    void collect(const input::SimulationParameters& parameters, SimulationInfo* simulationInfo);

    std::vector<double> getParameterColumn(const std::string& extendedId) const;
    std::vector<double> getCharacterizationColumn(fem::CharacterizationQuantity quantity) const;
    static const ChangeRequest& findChangeRequest(const std::vector<ChangeRequest>& requests,
                                                  const std::string& extendedId);

    std::vector<Row> rows;
};

// The display label of a characterisation quantity; std::out_of_range "invalid map<K, T> key"
// for a value without one.
const std::string& characterizationQuantityLabel(fem::CharacterizationQuantity quantity);

} // namespace cmd
