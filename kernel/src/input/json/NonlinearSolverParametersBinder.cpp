/*
 * Reads the nonlinear solver settings into a fresh record by binding each key to a setter and
 * letting the binder walk the object; the record is returned only once the walk has finished
 * without throwing.
 */
#include "input/json/NonlinearSolverParametersBinder.h"

#include "input/KeywordTables.h"
#include "input/json/JsonBinder.h"

namespace input::json {

NonlinearSolverParameters NonlinearSolverParametersBinder::parse(const input::json::Object& object)
{
    NonlinearSolverParameters record;
    JsonBinder<NonlinearSolverParameters> binder;
    // The flag after the key marks it as required; the keyword table turns the text into the
    // record's solver type.
    binder.bind("nonlinearSolverType", true, [](NonlinearSolverParameters& r, const input::json::Value& v) {
        readNonlinearSolverType(v.get_str(), r.nonlinearSolverType);
    });
    binder.bind("initialDelta", true,
                [](NonlinearSolverParameters& r, const input::json::Value& v) { r.initialDelta = v.get_real(); });
    // Older inputs still carry it; no solver reads it any more.
    binder.bind("lmTau", false, [](NonlinearSolverParameters&, const input::json::Value&) {});
    binder.parse(record, object);
    return record;
}

} // namespace input::json
