/*
 * Fills a refinement record in place: each JSON key is bound to a setter, the binder's walk over
 * the object runs the setters, and the finished record then goes through range checks. Because the
 * checks look at the record and not at the JSON, they also cover values the caller had left in it
 * for optional keys that are not given.
 */
#include "input/json/MeshRefinementParametersBinder.h"

#include <sstream>
#include <stdexcept>

#include "input/KeywordTables.h"
#include "input/json/JsonBinder.h"

namespace input::json {

namespace {

std::string numberText(double value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

// An estimator fed with such settings would divide by zero or map every error to one value.
void checkSettings(const MeshRefinementParameters& p)
{
    if (p.meshRefinementIterations < 0)
        throw std::invalid_argument("invalid 'meshRefinementIterations' (" +
                                    std::to_string(p.meshRefinementIterations) + "), must be >= 0");
    // Written as a negated comparison so that NaN, which fails every ordering test, is refused
    // too; the percentile tests below use the same form.
    if (!(p.meshRefinementFactor > 0.0))
        throw std::invalid_argument("invalid 'meshRefinementFactor' (" + numberText(p.meshRefinementFactor) +
                                    "), must be > 0");
    if (!(p.mapToZeroPercentile >= 0.0))
        throw std::invalid_argument("invalid 'mapToZeroPercentile' (" + numberText(p.mapToZeroPercentile) +
                                    "), must be >= 0");
    if (!(p.mapToOnePercentile <= 1.0))
        throw std::invalid_argument("invalid 'mapToOnePercentile' (" + numberText(p.mapToOnePercentile) +
                                    "), must be <= 1");
    // Equal percentiles are refused as well: 0.5 and 0.5 throw, 0.2 and 0.9 pass. Together with
    // the two tests above this keeps both values between 0 and 1.
    if (!(p.mapToZeroPercentile < p.mapToOnePercentile))
        throw std::invalid_argument("invalid 'mapToZeroPercentile' (" + numberText(p.mapToZeroPercentile) +
                                    "), must be below 'mapToOnePercentile' (" + numberText(p.mapToOnePercentile) + ")");
}

} // namespace

void MeshRefinementParametersBinder::parse(const input::json::Object& object, MeshRefinementParameters& parameters)
{
    using Record = MeshRefinementParameters;
    JsonBinder<Record> binder;
    binder.bind("meshRefinementIterations", true,
                [](Record& r, const input::json::Value& v) { r.meshRefinementIterations = v.get_int(); });
    binder.bind("meshRefinementFactor", true,
                [](Record& r, const input::json::Value& v) { r.meshRefinementFactor = v.get_real(); });
    binder.bind("mapToZeroPercentile", false,
                [](Record& r, const input::json::Value& v) { r.mapToZeroPercentile = v.get_real(); });
    binder.bind("mapToOnePercentile", false,
                [](Record& r, const input::json::Value& v) { r.mapToOnePercentile = v.get_real(); });
    binder.bind("combinationMethod", false, [](Record& r, const input::json::Value& v) {
        readMeshRefinementCombinationMethod("Mesh refinement combination method", v.get_str(), r.combinationMethod);
    });
    binder.bind("useResiduum", false, [](Record& r, const input::json::Value& v) { r.useResiduum = v.get_bool(); });
    binder.bind("residuumCutoffValue", false,
                [](Record& r, const input::json::Value& v) { r.residuumCutoffValue = v.get_real(); });
    binder.parse(parameters, object);
    // Has to follow the walk, since the percentiles are compared with each other and their keys
    // may stand in either order.
    checkSettings(parameters);
}

} // namespace input::json
