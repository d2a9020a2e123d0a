#pragma once

#include "input/FullModuleSimulation.h"
#include "input/json/JsonValue.h"

namespace input::json {

// Reads "fullModuleSimulation"; a completely read object enables the full-module run.
class FullModuleSimulationBinder {
public:
    virtual ~FullModuleSimulationBinder() = default;

    FullModuleSimulation parse(const json_spirit::Object& object);
    void parseCellCountRange(const json_spirit::Object& object, FullModuleSimulation& module);
};

} // namespace input::json
