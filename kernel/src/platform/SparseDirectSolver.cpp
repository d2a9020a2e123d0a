#include "platform/SparseDirectSolver.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

#include <omp.h>

#include "platform/SuiteSparseLibrary.h"
#include "platform/Threads.h"

namespace platform {

namespace {

const SuiteSparseLibrary& ss() { return suiteSparse(); }

bool samePattern(const SparseMatrix& a, int rows, const std::vector<int>& outer, const std::vector<int>& inner)
{
    if (a.rows() != rows || a.cols() != rows || !a.isCompressed() ||
        static_cast<std::size_t>(a.nonZeros()) != inner.size())
        return false;
    return std::equal(outer.begin(), outer.end(), a.outerIndexPtr()) &&
           std::equal(inner.begin(), inner.end(), a.innerIndexPtr());
}

void rememberPattern(const SparseMatrix& a, int& rows, std::vector<int>& outer, std::vector<int>& inner)
{
    rows = static_cast<int>(a.rows());
    outer.assign(a.outerIndexPtr(), a.outerIndexPtr() + a.cols() + 1);
    inner.assign(a.innerIndexPtr(), a.innerIndexPtr() + a.nonZeros());
}

bool usable(const SparseMatrix& a) { return a.rows() == a.cols() && a.rows() > 0 && a.isCompressed(); }

// CHOLMOD opens a parallel region of its own fixed size for every supernode; regions that small
// cost more to wake than they save (bench_factorisation: 23.0 s on four threads against 16.8 s on
// one), so its calls run on the calling thread alone. Only this thread's setting changes.
class SerialRegions {
public:
    SerialRegions() : saved(omp_get_max_active_levels()) { omp_set_max_active_levels(0); }
    ~SerialRegions() { omp_set_max_active_levels(saved); }
    SerialRegions(const SerialRegions&) = delete;
    SerialRegions& operator=(const SerialRegions&) = delete;

private:
    int saved;
};

} // namespace

const char* toString(SparseSolverStatus status)
{
    switch (status) {
    case SparseSolverStatus::Ok: return "ok";
    case SparseSolverStatus::InvalidInput: return "invalid input";
    case SparseSolverStatus::OutOfMemory: return "out of memory";
    case SparseSolverStatus::OrderingFailed: return "ordering failed";
    case SparseSolverStatus::NotPositiveDefinite: return "matrix not positive definite";
    case SparseSolverStatus::Singular: return "matrix singular";
    case SparseSolverStatus::IntegerOverflow: return "integer overflow";
    case SparseSolverStatus::InternalError: return "internal error";
    }
    return "internal error";
}

void holdBlasToOneThread()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (auto set = ss().setBlasThreads)
            set(1);
    });
}

namespace {

constexpr double mebibyte = 1 << 20;

// Bytes of address space left under the process's cap (RLIMIT_AS), or infinity without one.
double addressSpaceLeft()
{
    rlimit cap{};
    if (getrlimit(RLIMIT_AS, &cap) != 0 || cap.rlim_cur == RLIM_INFINITY)
        return std::numeric_limits<double>::infinity();
    unsigned long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%lu", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    return static_cast<double>(cap.rlim_cur) - static_cast<double>(pages) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// OpenBLAS maps a work buffer of 128 MiB at its first call (one more for each call running at the
// same time), and when the mapping fails it tries again for ever. Under an address-space cap with
// no room for it, a factorisation is refused as out of memory instead of hanging.
constexpr double blasBufferBytes = 128 * mebibyte;
std::atomic<bool> blasBufferTaken{false};

bool blasBufferFits()
{
    return blasBufferTaken.load(std::memory_order_relaxed) || addressSpaceLeft() > blasBufferBytes + 8 * mebibyte;
}

} // namespace

// ---------------------------------------------------------------- CHOLMOD

struct AnalysedPattern {
    int rows = 0;
    std::vector<int> outer;
    std::vector<int> inner;
    bool matches(const SparseMatrix& a) const { return samePattern(a, rows, outer, inner); }
};

// The last analysis of the process, shared by the next solver on the same pattern: every sweep
// step builds its own solver on the same mesh, and an analysis costs more than a factorisation.
// One entry only, so it holds no more than one symbolic factor and shares its pattern arrays
// with the solvers that use it.
class AnalysisCache {
public:
    ~AnalysisCache()
    {
        if (symbolic)
            ss().freeFactor(&symbolic, &common);
        if (started)
            ss().finish(&common);
    }
    // A copy of the cached analysis for a's pattern, or null.
    cholmod_factor* find(const SparseMatrix& a, cholmod_common* into, std::shared_ptr<const AnalysedPattern>& pattern)
    {
        std::lock_guard lock(mutex);
        if (!symbolic || !entry->matches(a))
            return nullptr;
        cholmod_factor* copy = ss().copyFactor(symbolic, into);
        if (copy)
            pattern = entry;
        return copy;
    }
    void store(const cholmod_factor* factor, std::shared_ptr<const AnalysedPattern> pattern)
    {
        std::lock_guard lock(mutex);
        if (!started) {
            ss().start(&common);
            common.print = 0;
            common.error_handler = nullptr;
            started = true;
        }
        if (symbolic)
            ss().freeFactor(&symbolic, &common);
        entry.reset();
        symbolic = ss().copyFactor(const_cast<cholmod_factor*>(factor), &common);
        if (symbolic)
            entry = std::move(pattern);
    }

private:
    std::mutex mutex;
    cholmod_common common{};
    bool started = false;
    cholmod_factor* symbolic = nullptr;
    std::shared_ptr<const AnalysedPattern> entry;
};

AnalysisCache& analysisCache()
{
    static AnalysisCache cache;
    return cache;
}

struct CholeskySolver::Impl {
    cholmod_common common{};
    cholmod_factor* factor = nullptr;
    std::shared_ptr<const AnalysedPattern> pattern;

    Impl()
    {
        ss().start(&common);
        common.supernodal = CHOLMOD_SUPERNODAL;
        common.print = 0;
        common.error_handler = nullptr;
        // METIS nested dissection always: the default strategy keeps AMD up to a few 10^5
        // unknowns, where on the sheets' meshes it leaves 30 % more fill and twice the flops, and
        // picks METIS above anyway. Its dearer analysis runs once per pattern.
        common.nmethods = 1;
        common.method[0].ordering = CHOLMOD_METIS;
    }
    ~Impl()
    {
        if (factor)
            ss().freeFactor(&factor, &common);
        ss().finish(&common);
    }

    // Per column, how many stored entries lie on or above the diagonal (columns are sorted).
    std::vector<int> upperCount;

    // A view of the caller's arrays as their upper triangle: CHOLMOD copies only what the view
    // holds, and with the whole matrix in view it sized its permuted copy for both triangles.
    cholmod_sparse view(const SparseMatrix& a)
    {
        const int n = static_cast<int>(a.cols());
        const int* outer = a.outerIndexPtr();
        const int* inner = a.innerIndexPtr();
        upperCount.resize(static_cast<std::size_t>(n));
        const int threads = threadsFor(static_cast<std::size_t>(n), 65536);
#pragma omp parallel for schedule(static) num_threads(threads)
        for (int c = 0; c < n; ++c)
            upperCount[c] = static_cast<int>(std::upper_bound(inner + outer[c], inner + outer[c + 1], c) -
                                             (inner + outer[c]));
        cholmod_sparse s{};
        s.nrow = static_cast<std::size_t>(a.rows());
        s.ncol = static_cast<std::size_t>(a.cols());
        s.nzmax = static_cast<std::size_t>(a.nonZeros());
        s.p = const_cast<int*>(outer);
        s.nz = upperCount.data();
        s.i = const_cast<int*>(inner);
        s.x = const_cast<double*>(a.valuePtr());
        s.stype = 1;
        s.itype = CHOLMOD_INT;
        s.xtype = CHOLMOD_REAL;
        s.dtype = CHOLMOD_DOUBLE;
        s.sorted = 1;
        s.packed = 0;
        return s;
    }

    SparseSolverStatus status() const
    {
        switch (common.status) {
        case CHOLMOD_OK:
        case CHOLMOD_DSMALL: return SparseSolverStatus::Ok;
        case CHOLMOD_NOT_POSDEF: return SparseSolverStatus::NotPositiveDefinite;
        case CHOLMOD_OUT_OF_MEMORY: return SparseSolverStatus::OutOfMemory;
        case CHOLMOD_TOO_LARGE: return SparseSolverStatus::IntegerOverflow;
        case CHOLMOD_INVALID: return SparseSolverStatus::InvalidInput;
        default: return SparseSolverStatus::InternalError;
        }
    }
};

CholeskySolver::CholeskySolver() : impl(std::make_unique<Impl>()) { holdBlasToOneThread(); }

CholeskySolver::~CholeskySolver() = default;

SparseSolverStatus CholeskySolver::analyze(const SparseMatrix& a)
{
    if (!usable(a))
        return SparseSolverStatus::InvalidInput;
    if (impl->factor)
        ss().freeFactor(&impl->factor, &impl->common);
    hasFactor = false;
    impl->pattern.reset();
    impl->factor = analysisCache().find(a, &impl->common, impl->pattern);
    if (impl->factor)
        return SparseSolverStatus::Ok;
    cholmod_sparse s = impl->view(a);
    {
        const SerialRegions serial;
        impl->factor = ss().analyze(&s, &impl->common);
    }
    if (!impl->factor) {
        const auto st = impl->status();
        return st == SparseSolverStatus::Ok ? SparseSolverStatus::OrderingFailed : st;
    }
    ++analyses;
    auto pattern = std::make_shared<AnalysedPattern>();
    rememberPattern(a, pattern->rows, pattern->outer, pattern->inner);
    impl->pattern = pattern;
    analysisCache().store(impl->factor, std::move(pattern));
    return SparseSolverStatus::Ok;
}

bool CholeskySolver::analysedFor(const SparseMatrix& a) const
{
    return impl->factor && impl->pattern && impl->pattern->matches(a);
}

SparseSolverStatus CholeskySolver::factorize(const SparseMatrix& a)
{
    if (!usable(a))
        return SparseSolverStatus::InvalidInput;
    if (!analysedFor(a)) {
        const auto st = analyze(a);
        if (st != SparseSolverStatus::Ok)
            return st;
    }
    hasFactor = false;
    if (!blasBufferFits())
        return SparseSolverStatus::OutOfMemory;
    cholmod_sparse s = impl->view(a);
    {
        const SerialRegions serial;
        ss().factorize(&s, impl->factor, &impl->common);
    }
    const auto st = impl->status();
    if (st != SparseSolverStatus::Ok)
        return st;
    blasBufferTaken = true;
    // CHOLMOD only warns when a pivot fails; the factor is then incomplete.
    if (impl->factor->minor < impl->factor->n)
        return SparseSolverStatus::NotPositiveDefinite;
    hasFactor = true;
    return SparseSolverStatus::Ok;
}

SparseSolverStatus CholeskySolver::solve(const Eigen::VectorXd& b, Eigen::VectorXd& x)
{
    if (!hasFactor || !impl->pattern || b.size() != impl->pattern->rows)
        return SparseSolverStatus::InvalidInput;
    cholmod_dense rhs{};
    rhs.nrow = static_cast<std::size_t>(b.size());
    rhs.ncol = 1;
    rhs.nzmax = rhs.nrow;
    rhs.d = rhs.nrow;
    rhs.x = const_cast<double*>(b.data());
    rhs.xtype = CHOLMOD_REAL;
    rhs.dtype = CHOLMOD_DOUBLE;
    cholmod_dense* result = nullptr;
    {
        const SerialRegions serial;
        result = ss().solve(CHOLMOD_A, impl->factor, &rhs, &impl->common);
    }
    if (!result) {
        const auto st = impl->status();
        return st == SparseSolverStatus::Ok ? SparseSolverStatus::InternalError : st;
    }
    x = Eigen::Map<const Eigen::VectorXd>(static_cast<const double*>(result->x), b.size());
    ss().freeDense(&result, &impl->common);
    return SparseSolverStatus::Ok;
}

std::size_t CholeskySolver::factorBytes() const
{
    if (!hasFactor)
        return 0;
    const cholmod_factor* f = impl->factor;
    return f->is_super ? f->xsize * sizeof(double) + f->ssize * sizeof(int) : f->nzmax * (sizeof(double) + sizeof(int));
}

// ---------------------------------------------------------------- UMFPACK

namespace {

SparseSolverStatus umfpackStatus(int status)
{
    switch (status) {
    case UMFPACK_OK: return SparseSolverStatus::Ok;
    case UMFPACK_WARNING_singular_matrix: return SparseSolverStatus::Singular;
    case UMFPACK_ERROR_out_of_memory: return SparseSolverStatus::OutOfMemory;
    case UMFPACK_ERROR_ordering_failed: return SparseSolverStatus::OrderingFailed;
    case UMFPACK_ERROR_n_nonpositive:
    case UMFPACK_ERROR_invalid_matrix:
    case UMFPACK_ERROR_different_pattern:
    case UMFPACK_ERROR_argument_missing:
    case UMFPACK_ERROR_invalid_system:
    case UMFPACK_ERROR_invalid_Numeric_object:
    case UMFPACK_ERROR_invalid_Symbolic_object: return SparseSolverStatus::InvalidInput;
    default: return status > 0 ? SparseSolverStatus::Ok : SparseSolverStatus::InternalError;
    }
}

} // namespace

LUSolver::LUSolver() : control(UMFPACK_CONTROL)
{
    holdBlasToOneThread();
    ss().umfDefaults(control.data());
}

LUSolver::~LUSolver()
{
    freeNumeric();
    freeSymbolic();
}

void LUSolver::freeNumeric()
{
    if (numeric)
        ss().umfFreeNumeric(&numeric);
    numeric = nullptr;
}

void LUSolver::freeSymbolic()
{
    if (symbolic)
        ss().umfFreeSymbolic(&symbolic);
    symbolic = nullptr;
    rows = 0;
}

SparseSolverStatus LUSolver::analyze(const SparseMatrix& a)
{
    if (!usable(a))
        return SparseSolverStatus::InvalidInput;
    freeNumeric();
    freeSymbolic();
    const int n = static_cast<int>(a.rows());
    const int status = ss().umfSymbolic(n, n, a.outerIndexPtr(), a.innerIndexPtr(), a.valuePtr(), &symbolic,
                                           control.data(), nullptr);
    if (status != UMFPACK_OK) {
        freeSymbolic();
        return umfpackStatus(status);
    }
    ++analyses;
    rememberPattern(a, rows, patternOuter, patternInner);
    return SparseSolverStatus::Ok;
}

SparseSolverStatus LUSolver::factorize(const SparseMatrix& a)
{
    if (!usable(a))
        return SparseSolverStatus::InvalidInput;
    if (!symbolic || !samePattern(a, rows, patternOuter, patternInner)) {
        const auto st = analyze(a);
        if (st != SparseSolverStatus::Ok)
            return st;
    }
    freeNumeric();
    if (!blasBufferFits())
        return SparseSolverStatus::OutOfMemory;
    const int status = ss().umfNumeric(a.outerIndexPtr(), a.innerIndexPtr(), a.valuePtr(), symbolic, &numeric,
                                          control.data(), nullptr);
    if (status != UMFPACK_OK) {
        freeNumeric();
        return umfpackStatus(status) == SparseSolverStatus::Ok ? SparseSolverStatus::InternalError
                                                               : umfpackStatus(status);
    }
    blasBufferTaken = true;
    return SparseSolverStatus::Ok;
}

SparseSolverStatus LUSolver::solve(const SparseMatrix& a, const Eigen::VectorXd& b, Eigen::VectorXd& x)
{
    if (!numeric || b.size() != rows || !samePattern(a, rows, patternOuter, patternInner))
        return SparseSolverStatus::InvalidInput;
    x.resize(b.size());
    const int status = ss().umfSolve(UMFPACK_A, a.outerIndexPtr(), a.innerIndexPtr(), a.valuePtr(), x.data(),
                                        b.data(), numeric, control.data(), nullptr);
    return umfpackStatus(status);
}

std::size_t LUSolver::factorBytes() const
{
    if (!numeric)
        return 0;
    int lnz = 0, unz = 0, n = 0, m = 0, nzUdiag = 0;
    ss().umfGetLunz(&lnz, &unz, &n, &m, &nzUdiag, numeric);
    return static_cast<std::size_t>(lnz + unz) * (sizeof(double) + sizeof(int));
}

} // namespace platform
