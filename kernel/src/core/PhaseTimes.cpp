/*
 * Keeps running totals of seconds and calls per phase for the calling thread and formats such a
 * record as one log line.
 */
#include "core/PhaseTimes.h"

#include <cstdio>

namespace phase {

Times& current()
{
    thread_local Times times;
    return times;
}

// Totals outlive a task on a reused thread, so without this call the next task's figures would
// include the previous ones.
void reset() { current() = Times{}; }

std::string summary(const Times& t)
{
    char line[512];
    std::snprintf(line, sizeof line,
                  "task timing [s]: meshing %.4f (mesher %.4f, cache lookup %.4f, cache insert %.4f), "
                  "assembly %.4f in %d, linear solves %.4f in %d, characterisation %.4f, export %.4f, "
                  "residual evaluations %.4f in %d",
                  t.seconds[Meshing], t.seconds[MesherCall], t.seconds[MeshCacheLookup], t.seconds[MeshCacheInsert],
                  t.seconds[Assembly], t.calls[Assembly], t.seconds[LinearSolve], t.calls[LinearSolve],
                  t.seconds[Characterisation], t.seconds[Export], t.seconds[ResidualEvaluation],
                  t.calls[ResidualEvaluation]);
    return line;
}

} // namespace phase
