/*
 * Reads a single required key, the solver name, through a key binder; an unknown, repeated or
 * missing key raises std::invalid_argument.
 */
#include "input/json/LinearSolverParametersBinder.h"

#include "input/json/JsonBinder.h"

namespace input::json {

LinearSolverParameters LinearSolverParametersBinder::parse(const input::json::Object& object)
{
    LinearSolverParameters record;
    JsonBinder<LinearSolverParameters> binder;
    binder.bind("solverName", true,
                [](LinearSolverParameters& r, const input::json::Value& v) { r.solverName = v.get_str(); });
    binder.parse(record, object);
    return record;
}

} // namespace input::json
