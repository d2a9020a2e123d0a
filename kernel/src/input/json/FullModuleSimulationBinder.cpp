/*
 * Reads the description of a module of cells into a FullModuleSimulation. Its size and unit are
 * bound directly, while the nested cell count object goes to parseCellCountRange, which writes
 * into the same record before the outer walk ends.
 */
#include "input/json/FullModuleSimulationBinder.h"

#include <tuple>

#include "input/json/JsonBinder.h"

namespace input::json {

FullModuleSimulation FullModuleSimulationBinder::parse(const input::json::Object& object)
{
    using Record = FullModuleSimulation;
    Record module;
    JsonBinder<Record> binder;
    binder.bind("width", true, [](Record& m, const input::json::Value& v) { m.width = v.get_real(); });
    binder.bind("height", true, [](Record& m, const input::json::Value& v) { m.height = v.get_real(); });
    binder.bind("gapsize", true, [](Record& m, const input::json::Value& v) { m.gapsize = v.get_real(); });
    binder.bind("unit", true, [](Record& m, const input::json::Value& v) { m.unit = v.get_str(); });
    binder.bind("cellCountRange", true,
                [this](Record& m, const input::json::Value& v) { parseCellCountRange(v.get_obj(), m); });
    binder.parse(module, object);
    // Set only after the walk succeeded, so a record returned from here is always enabled; no key
    // controls this.
    module.enabled = true;
    return module;
}

void FullModuleSimulationBinder::parseCellCountRange(const input::json::Object& object, FullModuleSimulation& module)
{
    using Range = std::tuple<int, int, int>;
    // Holds the three numbers until all have been read, because setCellCountRange takes them
    // together, in the order start, end, step.
    Range range{0, 0, 0};
    JsonBinder<Range> binder;
    binder.bind("start", true, [](Range& r, const input::json::Value& v) { std::get<0>(r) = v.get_int(); });
    binder.bind("end", true, [](Range& r, const input::json::Value& v) { std::get<1>(r) = v.get_int(); });
    binder.bind("step", true, [](Range& r, const input::json::Value& v) { std::get<2>(r) = v.get_int(); });
    binder.parse(range, object);
    module.setCellCountRange(std::get<0>(range), std::get<1>(range), std::get<2>(range));
}

} // namespace input::json
