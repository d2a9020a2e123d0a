#include "cmd/TranslateSweepParameters.h"

#include <map>
#include <stdexcept>

#include "core/GlobalDefinitions.h"
#include "units/UnitHelper.h"

namespace cmd {

namespace {

const std::map<std::string, ChangeRequest::Type> prefixes = {
    {"Condition", ChangeRequest::Type::Condition},
    {"Mesh", ChangeRequest::Type::Mesh},
    {"Geometry", ChangeRequest::Type::Geometry},
    {"Electrode", ChangeRequest::Type::Electrode},
    {"CouplingElectric", ChangeRequest::Type::CouplingElectric},
};

} // namespace

std::vector<ChangeRequest> translateSweepParameters(const input::SweepParameters& sweep)
{
    const auto tokens = splitString(sweep.id, ".");
    if (tokens.empty())
        throw std::logic_error("failed to translate sweep parameter: empty identifier");
    const auto prefix = prefixes.find(tokens.front());
    if (prefix == prefixes.end())
        throw std::logic_error("unknown sweep parameter prefix '" + tokens.front() +
                               "', expected {Condition, Mesh, Geometry, Electrode, CouplingElectric}");
    std::vector<ChangeRequest> requests;
    requests.reserve(sweep.values.size());
    for (const double value : sweep.values)
        requests.emplace_back(prefix->second, sweep.id, sweep.target, sweep.conditions,
                              UnitHelper::convertToSI(value, sweep.unit));
    return requests;
}

} // namespace cmd
