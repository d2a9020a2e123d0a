/*
 * Decides the order in which sweep steps run. The keys are taken once from the first step,
 * potentials ahead of the rest, and each comparison looks up the values of both steps key by key
 * until one differs.
 */
#include "cmd/SortSweepTasks.h"

#include <cmath>

namespace cmd {

namespace {

const std::string potentialIdentifier = "Condition.Dirichlet.Potential";

double keyValue(const std::vector<ChangeRequest>& requests, const std::string& key)
{
    // A step without the key counts as 0, and with a repeated key the last request wins.
    double value = 0.0;
    for (const auto& request : requests)
        if (request.getExtendedId() == key)
            value = request.value;
    return value;
}

} // namespace

std::vector<std::string> sweepSortKeys(const std::vector<ChangeRequest>& firstStep)
{
    std::vector<std::string> keys;
    for (const auto& request : firstStep)
        if (request.identifier == potentialIdentifier)
            keys.push_back(request.getExtendedId());
    for (const auto& request : firstStep)
        if (request.identifier != potentialIdentifier)
            keys.push_back(request.getExtendedId());
    return keys;
}

bool sweepStepBefore(const std::vector<std::string>& keys, const std::vector<ChangeRequest>& a,
                     const std::vector<ChangeRequest>& b)
{
    for (const auto& key : keys) {
        const double x = keyValue(a, key);
        const double y = keyValue(b, key);
        // Just the start is compared, because the key is an extended id and may be longer than the
        // identifier.
        if (key.compare(0, potentialIdentifier.size(), potentialIdentifier) == 0) {
            // The potentials -1, 0.5, 1, 0 and -0.5 are ordered as 0, 0.5, -0.5, 1, -1.
            const double ax = std::abs(x);
            const double ay = std::abs(y);
            if (ax < ay || (ax == ay && x > 0 && y < 0))
                return true;
            if (ax > ay || (ax == ay && x < 0 && y > 0))
                return false;
        } else {
            if (x < y)
                return true;
            if (x > y)
                return false;
        }
    }
    // Steps that agree in every key must give false in both directions, since std::sort requires a
    // strict ordering.
    return false;
}

void sortSweepSteps(std::vector<std::vector<ChangeRequest>>& steps)
{
    if (steps.empty())
        return;
    const auto keys = sweepSortKeys(steps.front());
    std::sort(steps.begin(), steps.end(),
              [&keys](const std::vector<ChangeRequest>& a, const std::vector<ChangeRequest>& b) {
                  return sweepStepBefore(keys, a, b);
              });
}

} // namespace cmd
