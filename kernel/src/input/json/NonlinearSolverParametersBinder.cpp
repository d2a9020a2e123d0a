#include "input/json/NonlinearSolverParametersBinder.h"

#include "input/KeywordTables.h"
#include "input/json/JsonBinder.h"

namespace input::json {

NonlinearSolverParameters NonlinearSolverParametersBinder::parse(const json_spirit::Object& object)
{
    NonlinearSolverParameters record;
    JsonBinder<NonlinearSolverParameters> binder;
    binder.bind("nonlinearSolverType", true, [](NonlinearSolverParameters& r, const json_spirit::Value& v) {
        readNonlinearSolverType(v.get_str(), r.nonlinearSolverType);
    });
    binder.bind("initialDelta", true,
                [](NonlinearSolverParameters& r, const json_spirit::Value& v) { r.initialDelta = v.get_real(); });
    // Older inputs still carry it; no solver reads it any more.
    binder.bind("lmTau", false, [](NonlinearSolverParameters&, const json_spirit::Value&) {});
    binder.parse(record, object);
    return record;
}

} // namespace input::json
