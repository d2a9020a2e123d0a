#pragma once

#include <boost/filesystem/path.hpp>

#include "input/ElectrodeParameters.h"
#include "input/ParseInterface.h"
#include "input/SimulationParameters.h"
#include "input/json/JsonValue.h"

namespace input::json {

// Reads a JSON simulation input file: the top level, the electrodes and "simulationTools"
// here, every other object through the binder that owns its record.
class SimulationParser : public ParseInterface {
public:
    ~SimulationParser() override;

    void parse(FileStreamInput& input, SimulationParameters& parameters) override;

    // meshIdentifier: 1 top, 2 bottom electrode.
    ElectrodeParameters parseElectrode(const input::json::Object& object, int meshIdentifier);
    // thickness: the electrode's thickness in metres.
    ElectricTransferParameters parseElectricTransfer(const input::json::Object& object, double thickness);
    ThermalTransferParameters parseThermalTransfer(const input::json::Object& object);
    void parseSimulationTools(SimulationParameters& parameters, const input::json::Object& object);

private:
    // Base of every relative file name in the document.
    boost::filesystem::path inputFilePath;
};

} // namespace input::json
