#pragma once

#include <chrono>
#include <string>

// Where a task's wall time goes, phase by phase. One record per thread: a task runs on one
// thread and the thread sweeper runs several tasks at once. Scopes are taken around whole
// calls (one mesher run, one assembly, one linear solve), never inside a loop over elements.
namespace phase {

enum Phase {
    Meshing,
    MesherCall,
    MeshCacheLookup,
    MeshCacheInsert,
    Assembly,
    // A residual alone, at a trial point of a damped step: no Jacobian.
    ResidualEvaluation,
    LinearSolve,
    Characterisation,
    Export,
    Count
};

struct Times {
    double seconds[Count] = {};
    int calls[Count] = {};
};

// The calling thread's record.
Times& current();
void reset();

// One line for the log, seconds with their call counts.
std::string summary(const Times& times);

class Scope {
public:
    explicit Scope(Phase phase) : phase_(phase), start_(std::chrono::steady_clock::now()) {}
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    ~Scope()
    {
        Times& t = current();
        t.seconds[phase_] += std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        ++t.calls[phase_];
    }

private:
    Phase phase_;
    std::chrono::steady_clock::time_point start_;
};

} // namespace phase
