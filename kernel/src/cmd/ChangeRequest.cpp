/*
 * Builds the text key of a swept parameter and compares change requests. The key depends on the
 * order of the conditions while equality does not, so two equal requests can have different
 * extended ids.
 */
#include "cmd/ChangeRequest.h"

#include <algorithm>
#include <utility>

namespace cmd {

ChangeRequest::ChangeRequest(Type type, std::string identifier, std::string target, std::vector<std::string> conditions,
                             double value)
    : type(type), identifier(std::move(identifier)), target(std::move(target)), conditions(std::move(conditions)),
      value(value)
{
}

std::string joinConditionNames(const std::vector<std::string>& names, const std::string& separator)
{
    std::string joined;
    for (const auto& name : names) {
        if (!joined.empty())
            joined += separator;
        joined += name;
    }
    return joined;
}

std::string ChangeRequest::getExtendedId() const
{
    // Identifier "X", target "Y" and conditions "a" and "b" give "X_Y_a;b"; without conditions the
    // id ends after the target. The value is not part of it.
    std::string id = identifier + "_" + target;
    const std::string joined = joinConditionNames(conditions, ";");
    if (!joined.empty())
        id += "_" + joined;
    return id;
}

bool ChangeRequest::operator==(const ChangeRequest& other) const
{
    // The sizes are compared here because the search below only looks for this object's names in
    // the other list.
    if (type != other.type || !(value == other.value) || identifier != other.identifier || target != other.target ||
        conditions.size() != other.conditions.size())
        return false;
    return std::all_of(conditions.begin(), conditions.end(), [&](const std::string& name) {
        return std::find(other.conditions.begin(), other.conditions.end(), name) != other.conditions.end();
    });
}

} // namespace cmd
