#include "input/json/LinearSolverParametersBinder.h"

#include "input/json/JsonBinder.h"

namespace input::json {

LinearSolverParameters LinearSolverParametersBinder::parse(const json_spirit::Object& object)
{
    LinearSolverParameters record;
    JsonBinder<LinearSolverParameters> binder;
    binder.bind("solverName", true,
                [](LinearSolverParameters& r, const json_spirit::Value& v) { r.solverName = v.get_str(); });
    binder.parse(record, object);
    return record;
}

} // namespace input::json
