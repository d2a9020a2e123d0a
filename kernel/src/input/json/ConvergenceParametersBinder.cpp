/*
 * Turns the settings of an iteration's stopping criterion into a ConvergenceParameters record. A
 * setter for each key is registered with a JsonBinder, which then goes over the object and fills a
 * local record through them.
 */
#include "input/json/ConvergenceParametersBinder.h"

#include "input/KeywordTables.h"
#include "input/json/JsonBinder.h"

namespace input::json {

ConvergenceParameters ConvergenceParametersBinder::parse(const input::json::Object& object)
{
    ConvergenceParameters record;
    JsonBinder<ConvergenceParameters> binder;
    binder.bind("type", true, [](ConvergenceParameters& r, const input::json::Value& v) {
        readConvergenceType(v.get_str(), r.type);
    });
    binder.bind("norm", true,
                [](ConvergenceParameters& r, const input::json::Value& v) { readNormType(v.get_str(), r.norm); });
    binder.bind("tolerance", true,
                [](ConvergenceParameters& r, const input::json::Value& v) { r.tolerance = v.get_real(); });
    binder.bind("maxIterations", true,
                [](ConvergenceParameters& r, const input::json::Value& v) { r.maxIterations = v.get_uint(); });
    // Every setter must be bound before this call, because the record is filled only through them.
    binder.parse(record, object);
    return record;
}

} // namespace input::json
