/*
 * Opens the CHOLMOD and UMFPACK shared libraries at run time and collects their entry points in
 * one table of function pointers. The first call of suiteSparse() runs load(), which opens both
 * libraries and then looks each function up by name through bind(); later calls get the same
 * table. A library or function that cannot be found ends in an exception, except for the BLAS
 * thread setter, which may stay null.
 */
#include "platform/SuiteSparseLibrary.h"

#include <dlfcn.h>

#include <stdexcept>
#include <string>

#ifndef VANTO_CHOLMOD_LIBRARY
#define VANTO_CHOLMOD_LIBRARY "libcholmod.so.3"
#endif
#ifndef VANTO_UMFPACK_LIBRARY
#define VANTO_UMFPACK_LIBRARY "libumfpack.so.5"
#endif

namespace platform {

namespace {

void* open(const char* name)
{
    // Global, so that the BLAS's own functions are found in the process's scope.
    void* handle = dlopen(name, RTLD_NOW | RTLD_GLOBAL);
    // RTLD_NOW resolves the library's own undefined functions here, so a broken dependency fails
    // at this check and not in the middle of a solve.
    if (!handle) {
        const char* why = dlerror();
        throw std::runtime_error(std::string("cannot open the sparse direct solver library ") + name + ": " +
                                 (why ? why : "unknown reason"));
    }
    return handle;
}

// dlsym checks the name only. The signature comes from the field's type, taken from the headers,
// so the library opened must match the headers compiled against.
template <typename F>
void bind(void* handle, const char* library, const char* symbol, F& into)
{
    into = reinterpret_cast<F>(dlsym(handle, symbol));
    if (!into)
        throw std::runtime_error(std::string("the sparse direct solver library ") + library + " has no " + symbol);
}

SuiteSparseLibrary load()
{
    SuiteSparseLibrary l{};
    void* cholmod = open(VANTO_CHOLMOD_LIBRARY);
    void* umfpack = open(VANTO_UMFPACK_LIBRARY);
    const auto c = [&](const char* symbol, auto& into) { bind(cholmod, VANTO_CHOLMOD_LIBRARY, symbol, into); };
    const auto u = [&](const char* symbol, auto& into) { bind(umfpack, VANTO_UMFPACK_LIBRARY, symbol, into); };
    c("cholmod_start", l.start);
    c("cholmod_finish", l.finish);
    c("cholmod_analyze", l.analyze);
    c("cholmod_factorize", l.factorize);
    c("cholmod_solve", l.solve);
    c("cholmod_copy_factor", l.copyFactor);
    c("cholmod_free_factor", l.freeFactor);
    c("cholmod_free_dense", l.freeDense);
    c("cholmod_version", l.cholmodVersion);
    u("umfpack_di_defaults", l.umfDefaults);
    u("umfpack_di_symbolic", l.umfSymbolic);
    u("umfpack_di_numeric", l.umfNumeric);
    u("umfpack_di_solve", l.umfSolve);
    u("umfpack_di_free_symbolic", l.umfFreeSymbolic);
    u("umfpack_di_free_numeric", l.umfFreeNumeric);
    u("umfpack_di_get_lunz", l.umfGetLunz);
    // Looked up without bind() because null is a valid result. The search through this handle also
    // covers the libraries CHOLMOD depends on.
    l.setBlasThreads = reinterpret_cast<void (*)(int)>(dlsym(cholmod, "openblas_set_num_threads"));
    return l;
}

} // namespace

const SuiteSparseLibrary& suiteSparse()
{
    // Initialised once even with several threads calling; if load() throws, the next call tries
    // again.
    static const SuiteSparseLibrary library = load();
    return library;
}

} // namespace platform
