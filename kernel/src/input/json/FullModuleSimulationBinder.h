#pragma once

#include "input/FullModuleSimulation.h"
#include "input/json/JsonValue.h"

namespace input::json {

// Reads "fullModuleSimulation"; a completely read object enables the full-module run.
class FullModuleSimulationBinder {
public:
    virtual ~FullModuleSimulationBinder() = default;

    FullModuleSimulation parse(const input::json::Object& object);
    void parseCellCountRange(const input::json::Object& object, FullModuleSimulation& module);
};

} // namespace input::json
