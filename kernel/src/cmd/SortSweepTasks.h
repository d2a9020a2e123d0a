#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "cmd/ChangeRequest.h"

namespace cmd {

// The sort keys of a sweep, from its first step: the extended ids of the applied-potential
// requests first, then those of all other requests, each group in list order.
std::vector<std::string> sweepSortKeys(const std::vector<ChangeRequest>& firstStep);

// True when step a runs before step b: potentials by increasing magnitude, positive before
// negative; other keys ascending; earlier keys decide first.
bool sweepStepBefore(const std::vector<std::string>& keys, const std::vector<ChangeRequest>& a,
                     const std::vector<ChangeRequest>& b);

// Puts change-request lists into run order.
void sortSweepSteps(std::vector<std::vector<ChangeRequest>>& steps);

// Puts tasks into run order; works on any pointer to a type with getChangeRequests().
template <class TaskPointer>
void sortSweepTasks(std::vector<TaskPointer>& tasks)
{
    if (tasks.empty())
        return;
    const auto keys = sweepSortKeys(tasks.front()->getChangeRequests());
    std::sort(tasks.begin(), tasks.end(), [&keys](const TaskPointer& a, const TaskPointer& b) {
        return sweepStepBefore(keys, a->getChangeRequests(), b->getChangeRequests());
    });
}

} // namespace cmd
