#pragma once

#include <cholmod.h>
#include <umfpack.h>

namespace platform {

// CHOLMOD and UMFPACK, opened on first use instead of at program load: the BLAS under them starts
// its thread pool in its load-time constructor, sized from the environment as it is then. Opened
// after settleThreadEnvironment, the pool is sized from the kernel's settled counts (one BLAS
// thread), so no thread is started that the kernel will not use and an address-space cap is not
// spent before the input is read.
struct SuiteSparseLibrary {
    decltype(&cholmod_start) start;
    decltype(&cholmod_finish) finish;
    decltype(&cholmod_analyze) analyze;
    decltype(&cholmod_factorize) factorize;
    decltype(&cholmod_solve) solve;
    decltype(&cholmod_copy_factor) copyFactor;
    decltype(&cholmod_free_factor) freeFactor;
    decltype(&cholmod_free_dense) freeDense;
    decltype(&cholmod_version) cholmodVersion;
    decltype(&umfpack_di_defaults) umfDefaults;
    decltype(&umfpack_di_symbolic) umfSymbolic;
    decltype(&umfpack_di_numeric) umfNumeric;
    decltype(&umfpack_di_solve) umfSolve;
    decltype(&umfpack_di_free_symbolic) umfFreeSymbolic;
    decltype(&umfpack_di_free_numeric) umfFreeNumeric;
    decltype(&umfpack_di_get_lunz) umfGetLunz;
    // The BLAS's own thread count setter, or null when the BLAS has none.
    void (*setBlasThreads)(int);
};

// The libraries, opened once; throws std::runtime_error naming the library that could not be
// opened or the function it lacks.
const SuiteSparseLibrary& suiteSparse();

} // namespace platform
