#pragma once

#include <string>
#include <vector>

#include "cmd/ChangeRequest.h"
#include "input/SimulationParameters.h"

namespace cmd {

// Writes one change request into a task's own parameters: the meaning of the dotted sweep
// identifiers. A request that changes nothing is an error.
class Modifier {
public:
    Modifier() = default;
    virtual ~Modifier() = default;

    void apply(input::SimulationParameters& parameters, const ChangeRequest& request) const;

    bool modifyCondition(const ChangeRequest& request, const std::string& kind, const std::string& name,
                         const std::string& expressionParameterName, input::ConditionParameters& conditions) const;
    bool modifyElectrode(const ChangeRequest& request, const std::string& group, const std::string& name,
                         input::ElectricMaterialParameters& sheetMaterial,
                         input::ThermalTransferParameters& thermalTransfer,
                         input::ConditionParameters& conditions) const;
    bool modifyTransferParameter(const ChangeRequest& request, const std::string& group, const std::string& name,
                                 input::CouplingParameters& coupling) const;
    bool setPredefinedGeometryParameter(const std::string& key, std::vector<std::string>& items, double value) const;
};

// printf's %.17g: enough digits to read the same double back.
std::string formatWith17Digits(double value);

} // namespace cmd
