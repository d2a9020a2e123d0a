/*
 * Reads the time integration settings through nested walks: parse binds the outer keys and passes
 * the two inner objects to parseOneStepTheta and parseStartupCurve, whose results it copies into
 * its record. Each walk fills a local record of its own, so an exception leaves no half-filled
 * result with the caller.
 */
#include "input/json/TimeIntegrationParametersBinder.h"

#include "input/KeywordTables.h"
#include "input/json/JsonBinder.h"

namespace input::json {

TimeIntegrationParameters TimeIntegrationParametersBinder::parse(const input::json::Object& object)
{
    using Record = TimeIntegrationParameters;
    Record record;
    JsonBinder<Record> binder;
    binder.bind("mode", true, [](Record& r, const input::json::Value& v) {
        readTimeIntegrationMode("time integration mode", v.get_str(), r.mode);
    });
    binder.bind("maxTimeSteps", true, [](Record& r, const input::json::Value& v) { r.maxTimeSteps = v.get_uint(); });
    binder.bind("steadyStateTolerance", false,
                [](Record& r, const input::json::Value& v) { r.steadyStateTolerance = v.get_real(); });
    // Required whatever "mode" says.
    binder.bind("oneStepTheta", true,
                [this](Record& r, const input::json::Value& v) { r.oneStepTheta = parseOneStepTheta(v.get_obj()); });
    // Giving the object is what switches the start-up curve on; without the key the flag keeps its
    // initial value. The flag is set before the object is read, which does no harm because a throw
    // discards the whole record.
    binder.bind("startupCurve", false, [this](Record& r, const input::json::Value& v) {
        r.startupCurveEnabled = true;
        r.startupCurve.numSteps = parseStartupCurve(v.get_obj());
    });
    binder.bind("iterationStepsExport", false,
                [](Record& r, const input::json::Value& v) { r.iterationStepsExport = v.get_bool(); });
    binder.parse(record, object);
    return record;
}

TimeIntegrationParameters::OneStepThetaParameters
TimeIntegrationParametersBinder::parseOneStepTheta(const input::json::Object& object)
{
    using Record = TimeIntegrationParameters::OneStepThetaParameters;
    Record record;
    JsonBinder<Record> binder;
    binder.bind("theta", true, [](Record& r, const input::json::Value& v) { r.theta = v.get_real(); });
    // The time step is an object with a value and a unit, while theta is a plain number.
    binder.bind("dt", true, [](Record& r, const input::json::Value& v) { readValueWithUnit(v.get_obj(), r.dt); });
    binder.parse(record, object);
    return record;
}

int TimeIntegrationParametersBinder::parseStartupCurve(const input::json::Object& object)
{
    using Record = TimeIntegrationParameters::StartupCurveParameters;
    Record record;
    JsonBinder<Record> binder;
    // Required inside "startupCurve", although that object is itself optional.
    binder.bind("numSteps", true, [](Record& r, const input::json::Value& v) { r.numSteps = v.get_int(); });
    binder.parse(record, object);
    return record.numSteps;
}

} // namespace input::json
