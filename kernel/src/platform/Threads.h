#pragma once

#include <cstddef>

namespace platform {

// CPUs this process may run on (its affinity mask), at least 1.
int usableCpus();

// The OpenMP runtime reads its wait policy and thread limit once, when it is loaded, so they can
// only be chosen before the process image starts. Called first thing in main: when the user left
// them unset, puts into the environment a thread count bounded by the usable CPUs, the same
// bound as the runtime's thread limit (which also holds libraries that ask for their own team
// size) and waiting threads that sleep instead of spinning; then runs the same binary (or
// `image`) again, once. A one-thread BLAS is asked for too; the BLAS is loaded after this
// (platform/SuiteSparseLibrary.h), so that needs no second start. Returns only when nothing had to change or the re-run
// failed (then the thread count is set through the runtime, which is all that can still be done).
void settleThreadEnvironment(char** argv, const char* image = "/proc/self/exe");

// Threads for a parallel region over `work` items when one thread needs at least
// `itemsPerThread` of them to gain anything: at least 1, at most the runtime's thread count and
// the usable CPUs; 1 inside another active parallel region.
int threadsFor(std::size_t work, std::size_t itemsPerThread);

} // namespace platform
