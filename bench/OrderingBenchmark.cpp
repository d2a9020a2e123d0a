// Fill-reducing orderings for the coupled system of the two-sheet diode cell (the bench_cell
// cell: Netgen on the 10 x 10 mm "basicrect", both sheets on one mesh, diode law on the whole
// area). For each size the system is assembled once at the start values and CHOLMOD analyses,
// factorises and solves it with AMD, METIS_NodeND, CHOLMOD's own nested dissection and its
// default strategy (AMD, then METIS only when AMD's fill is high), always supernodal as the
// kernel does. Each measurement runs --repeats times (orderings interleaved, so that a change
// in the machine's load touches all alike); min and median are printed, with ratios of the
// medians against the best ordering.
//
// The second table is what the kernel's direct solver does around the factorisation (the
// symmetry test, the residual check, the view of the upper triangle, copies), as a share of
// the numeric factorisation: the kernel's solve of one system against CHOLMOD's factorise +
// solve with the same analysis.
//
// Always one thread: the process re-executes itself with OMP_NUM_THREADS=1 and
// OMP_THREAD_LIMIT=1 (CHOLMOD's own OpenMP team would otherwise run beside the kernel's).
// Meshes stay in a mesh cache under the work folder, so a second run meshes nothing.
//
// Usage: bench_ordering [--work DIR] [--repeats N] [unknowns ...]
//   default 1e5 5e5 1e6, and 2e6 with VANTO_BENCH_FULL=1
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <cholmod.h>

#include "CellInputFile.h"
#include "CellSystem.h"

#include "core/Config.h"
#include "core/logging/LogService.h"
#include "fem/Discretization.h"
#include "fem/DiscretizationLayout.h"
#include "fem/Dof.h"
#include "fem/MeshRefinementDefinition.h"
#include "fem/SolutionMap.h"
#include "fem/assembly/SystemDiagnosis.h"
#include "fem/physics/PhysicsType.h"
#include "fem/physics/SolverBlockStructure.h"
#include "fem/physics/laws/TransferLawMap.h"
#include "input/InputParser.h"
#include "input/SimulationParameters.h"
#include "la/DirectSolver.h"
#include "la/SparsityPattern.h"
#include "meshing/factories/DiscretizationFactory.h"
#include "platform/SparseDirectSolver.h"
#include "solve/InitialValues.h"

namespace fs = std::filesystem;

namespace {

using clock_type = std::chrono::steady_clock;

double since(clock_type::time_point t) { return std::chrono::duration<double>(clock_type::now() - t).count(); }

// Netgen gives about 5312 nodes per sheet at hmax 0.15 mm on the 10 x 10 mm square.
double hmaxFor(double unknowns) { return 0.15 * std::sqrt(2.0 * 5312.0 / unknowns); }

void writeInput(const fs::path& file, double hmax)
{
    std::ofstream out(file);
    bench::writeCellInput(out, hmax, 10.0, bench::diodeLaw(), "");
}

struct System {
    std::unique_ptr<bench::CellSystem> cell;
    la::SparseMatrix matrix;
    Eigen::VectorXd rhs;
};

System assembleCell(const fs::path& dir)
{
    System s;
    s.cell = bench::setUpCell(dir, "out");
    s.cell->assembly->assemble(0, s.cell->parameters, s.matrix, s.rhs);
    s.matrix.makeCompressed();
    return s;
}

// The upper triangle of a's arrays, as the kernel's adapter hands them to CHOLMOD.
struct UpperView {
    std::vector<int> counts;
    cholmod_sparse sparse{};
    explicit UpperView(const platform::SparseMatrix& a)
    {
        const int n = static_cast<int>(a.cols());
        const int* outer = a.outerIndexPtr();
        const int* inner = a.innerIndexPtr();
        counts.resize(static_cast<std::size_t>(n));
        for (int c = 0; c < n; ++c)
            counts[c] =
                static_cast<int>(std::upper_bound(inner + outer[c], inner + outer[c + 1], c) - (inner + outer[c]));
        sparse.nrow = sparse.ncol = static_cast<std::size_t>(n);
        sparse.nzmax = static_cast<std::size_t>(a.nonZeros());
        sparse.p = const_cast<int*>(outer);
        sparse.nz = counts.data();
        sparse.i = const_cast<int*>(inner);
        sparse.x = const_cast<double*>(a.valuePtr());
        sparse.stype = 1;
        sparse.itype = CHOLMOD_INT;
        sparse.xtype = CHOLMOD_REAL;
        sparse.dtype = CHOLMOD_DOUBLE;
        sparse.sorted = 1;
        sparse.packed = 0;
    }
};

const char* orderingName(int ordering)
{
    switch (ordering) {
    case CHOLMOD_NATURAL: return "natural";
    case CHOLMOD_GIVEN: return "given";
    case CHOLMOD_AMD: return "AMD";
    case CHOLMOD_METIS: return "METIS";
    case CHOLMOD_NESDIS: return "NESDIS";
    case CHOLMOD_COLAMD: return "COLAMD";
    case CHOLMOD_POSTORDERED: return "postordered";
    }
    return "?";
}

struct Strategy {
    const char* name;
    std::function<void(cholmod_common&)> set;
};

const std::vector<Strategy>& strategies()
{
    static const std::vector<Strategy> list = {
        {"default", [](cholmod_common&) {}},
        {"AMD",
         [](cholmod_common& c) {
             c.nmethods = 1;
             c.method[0].ordering = CHOLMOD_AMD;
         }},
        {"METIS",
         [](cholmod_common& c) {
             c.nmethods = 1;
             c.method[0].ordering = CHOLMOD_METIS;
         }},
        {"NESDIS",
         [](cholmod_common& c) {
             c.nmethods = 1;
             c.method[0].ordering = CHOLMOD_NESDIS;
         }},
    };
    return list;
}

// The entry of strategies() that the kernel's adapter uses.
constexpr std::size_t kernelStrategy = 2;

struct Samples {
    std::vector<double> v;
    double min() const { return v.empty() ? NAN : *std::min_element(v.begin(), v.end()); }
    double median() const
    {
        if (v.empty())
            return NAN;
        auto s = v;
        std::sort(s.begin(), s.end());
        return s.size() % 2 ? s[s.size() / 2] : 0.5 * (s[s.size() / 2 - 1] + s[s.size() / 2]);
    }
};

struct Outcome {
    bool ok = true;
    std::string chosen; // the ordering the strategy ended with
    double lnz = 0, flops = 0, factorBytes = 0, peakBytes = 0, residual = 0, differenceToFirst = 0;
    Samples analysis, factor, solve;
};

double relativeResidual(const platform::SparseMatrix& a, const Eigen::VectorXd& x, const Eigen::VectorXd& b)
{
    return (a * x - b).norm() / b.norm();
}

void measureOnce(const platform::SparseMatrix& a, const Eigen::VectorXd& b, const Strategy& strategy, Outcome& out,
                 Eigen::VectorXd& x)
{
    UpperView view(a);
    cholmod_common c;
    cholmod_start(&c);
    c.supernodal = CHOLMOD_SUPERNODAL;
    c.print = 0;
    c.error_handler = nullptr;
    strategy.set(c);
    auto t = clock_type::now();
    cholmod_factor* l = cholmod_analyze(&view.sparse, &c);
    const double analysis = since(t);
    if (!l) {
        out.ok = false;
        cholmod_finish(&c);
        return;
    }
    out.lnz = c.lnz;
    out.flops = c.fl;
    out.chosen = orderingName(l->ordering);
    t = clock_type::now();
    cholmod_factorize(&view.sparse, l, &c);
    const double factor = since(t);
    cholmod_dense rhs{};
    rhs.nrow = rhs.nzmax = rhs.d = static_cast<std::size_t>(b.size());
    rhs.ncol = 1;
    rhs.x = const_cast<double*>(b.data());
    rhs.xtype = CHOLMOD_REAL;
    rhs.dtype = CHOLMOD_DOUBLE;
    t = clock_type::now();
    cholmod_dense* sol = cholmod_solve(CHOLMOD_A, l, &rhs, &c);
    const double solve = since(t);
    if (c.status != CHOLMOD_OK || !sol || l->minor < l->n) {
        out.ok = false;
    } else {
        x = Eigen::Map<const Eigen::VectorXd>(static_cast<const double*>(sol->x), b.size());
        out.residual = relativeResidual(a, x, b);
        out.factorBytes = static_cast<double>(l->xsize * sizeof(double) + l->ssize * sizeof(int));
        out.peakBytes = static_cast<double>(c.memory_usage);
        out.analysis.v.push_back(analysis);
        out.factor.v.push_back(factor);
        out.solve.v.push_back(solve);
    }
    cholmod_free_dense(&sol, &c);
    cholmod_free_factor(&l, &c);
    cholmod_finish(&c);
}

// The kernel's solve of one system against the factorisation and solve alone, with the same
// (cached) analysis; and the pieces around them, each timed alone.
struct Around {
    Samples kernel, bare, symmetry, residual, view, copy;
};

void measureAround(System& s, int repeats, const Strategy& strategy, Around& r)
{
    const auto& a = s.matrix;
    const auto& b = s.rhs;
    fem::DiagnosedSolver kernelSolver(std::make_unique<la::DirectSolver>(), *s.cell->discretization, 0);
    Eigen::VectorXd x = kernelSolver.solve(a, b); // analyses once; every later solver reuses it

    cholmod_common c;
    cholmod_start(&c);
    c.supernodal = CHOLMOD_SUPERNODAL;
    c.print = 0;
    c.error_handler = nullptr;
    strategy.set(c);
    UpperView upper(a);
    cholmod_factor* l = cholmod_analyze(&upper.sparse, &c);
    cholmod_dense rhs{};
    rhs.nrow = rhs.nzmax = rhs.d = static_cast<std::size_t>(b.size());
    rhs.ncol = 1;
    rhs.x = const_cast<double*>(b.data());
    rhs.xtype = CHOLMOD_REAL;
    rhs.dtype = CHOLMOD_DOUBLE;
    volatile double sink = 0;
    for (int i = 0; i < repeats; ++i) {
        auto t = clock_type::now();
        x = kernelSolver.solve(a, b);
        r.kernel.v.push_back(since(t));

        t = clock_type::now();
        cholmod_factorize(&upper.sparse, l, &c);
        cholmod_dense* sol = cholmod_solve(CHOLMOD_A, l, &rhs, &c);
        r.bare.v.push_back(since(t));
        cholmod_free_dense(&sol, &c);

        t = clock_type::now();
        sink = sink + (la::hasSymmetricValues(a) ? 1.0 : 0.0);
        r.symmetry.v.push_back(since(t));
        t = clock_type::now();
        sink = sink + (a * x - b).norm();
        r.residual.v.push_back(since(t));
        t = clock_type::now();
        UpperView again(a);
        sink = sink + again.counts.back();
        r.view.v.push_back(since(t));
        t = clock_type::now();
        Eigen::VectorXd copied = x;
        sink = sink + copied[0];
        r.copy.v.push_back(since(t));
    }
    cholmod_free_factor(&l, &c);
    cholmod_finish(&c);
}

void printSize(double target, int repeats, const fs::path& work)
{
    const fs::path dir = work / std::to_string(static_cast<long>(target));
    fs::create_directories(dir);
    writeInput(dir / "input.json", hmaxFor(target));
    System s = assembleCell(dir);
    const auto& a = s.matrix;
    const auto& b = s.rhs;
    const long n = a.rows();
    long lower = 0;
    for (int c = 0; c < a.outerSize(); ++c)
        for (int k = a.outerIndexPtr()[c]; k < a.outerIndexPtr()[c + 1]; ++k)
            lower += a.innerIndexPtr()[k] >= c;

    const auto& list = strategies();
    std::vector<Outcome> outcomes(list.size());
    std::vector<Eigen::VectorXd> first(list.size());
    const std::string loadBefore = bench::loadAverage();
    for (int r = 0; r < repeats; ++r)
        for (std::size_t i = 0; i < list.size(); ++i) {
            Eigen::VectorXd x;
            measureOnce(a, b, list[i], outcomes[i], x);
            if (r == 0)
                first[i] = x;
        }
    for (std::size_t i = 0; i < list.size(); ++i)
        if (outcomes[i].ok && outcomes[0].ok)
            outcomes[i].differenceToFirst = (first[i] - first[0]).norm() / first[0].norm();

    Around around;
    measureAround(s, repeats, list[kernelStrategy], around);
    const std::string loadAfter = bench::loadAverage();

    std::printf("\n%ld unknowns (hmax %.4f mm), nnz(tril A) %ld, mesh %.1f s, %d repeats, load %s -> %s\n", n,
                hmaxFor(target), lower, s.cell->meshingSeconds, repeats, loadBefore.c_str(), loadAfter.c_str());
    std::printf("%-8s %-7s %11s %8s %9s %17s %17s %17s %9s %9s %9s\n", "strategy", "chose", "nnz(L)", "L/A", "GFlop",
                "analysis s min/med", "factor s min/med", "solve s min/med", "factor MB", "peak MB", "residual");
    double bestLnz = 1e300, bestFlops = 1e300, bestAnalysis = 1e300, bestFactor = 1e300, bestSolve = 1e300,
           bestPeak = 1e300;
    for (const auto& o : outcomes) {
        if (!o.ok)
            continue;
        bestLnz = std::min(bestLnz, o.lnz);
        bestFlops = std::min(bestFlops, o.flops);
        bestAnalysis = std::min(bestAnalysis, o.analysis.median());
        bestFactor = std::min(bestFactor, o.factor.median());
        bestSolve = std::min(bestSolve, o.solve.median());
        bestPeak = std::min(bestPeak, o.peakBytes);
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto& o = outcomes[i];
        if (!o.ok) {
            std::printf("%-8s failed\n", list[i].name);
            continue;
        }
        std::printf("%-8s %-7s %11.0f %8.2f %9.2f %8.3f %8.3f %8.3f %8.3f %8.4f %8.4f %9.1f %9.1f %9.1e\n",
                    list[i].name, o.chosen.c_str(), o.lnz, o.lnz / lower, o.flops / 1e9, o.analysis.min(),
                    o.analysis.median(), o.factor.min(), o.factor.median(), o.solve.min(), o.solve.median(),
                    o.factorBytes / 1048576.0, o.peakBytes / 1048576.0, o.residual);
    }
    std::printf("ratio to the best (medians)   nnz(L)  flops  analysis  factor  solve  peak  |x - x(default)|/|x|\n");
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto& o = outcomes[i];
        if (!o.ok)
            continue;
        std::printf("  %-27s %6.3f %6.3f %9.3f %7.3f %6.3f %5.3f  %.1e\n", list[i].name, o.lnz / bestLnz,
                    o.flops / bestFlops, o.analysis.median() / bestAnalysis, o.factor.median() / bestFactor,
                    o.solve.median() / bestSolve, o.peakBytes / bestPeak, o.differenceToFirst);
    }
    const double bare = around.bare.median();
    std::printf("around the factorisation (the kernel's ordering %s; shares of CHOLMOD's factorise + solve, measured "
                "beside it)\n",
                list[kernelStrategy].name);
    std::printf("  kernel solve %.3f s (min %.3f) against factorise + solve %.3f s (min %.3f): overhead %.1f %% "
                "(of the minima %.1f %%)\n",
                around.kernel.median(), around.kernel.min(), bare, around.bare.min(),
                100.0 * (around.kernel.median() - bare) / bare,
                100.0 * (around.kernel.min() - around.bare.min()) / around.bare.min());
    std::printf("  symmetry test %.4f s (%.1f %%), residual check %.4f s (%.1f %%), upper view %.4f s (%.1f %%), "
                "solution copy %.4f s (%.2f %%)\n",
                around.symmetry.median(), 100.0 * around.symmetry.median() / bare, around.residual.median(),
                100.0 * around.residual.median() / bare, around.view.median(), 100.0 * around.view.median() / bare,
                around.copy.median(), 100.0 * around.copy.median() / bare);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    // The OpenMP runtime reads its settings when it loads: set them and start again.
    const char* limit = std::getenv("OMP_THREAD_LIMIT");
    const char* threads = std::getenv("OMP_NUM_THREADS");
    if (!limit || std::strcmp(limit, "1") != 0 || !threads || std::strcmp(threads, "1") != 0) {
        setenv("OMP_NUM_THREADS", "1", 1);
        setenv("OMP_THREAD_LIMIT", "1", 1);
        ::execv("/proc/self/exe", argv);
        std::perror("bench_ordering: re-exec");
        return 1;
    }
    fs::path work = fs::temp_directory_path() / "vanto_bench_ordering";
    int repeats = 3;
    std::vector<double> sizes;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--work" && i + 1 < argc)
            work = argv[++i];
        else if (a == "--repeats" && i + 1 < argc)
            repeats = std::max(1, std::atoi(argv[++i]));
        else
            sizes.push_back(std::atof(a.c_str()));
    }
    if (sizes.empty()) {
        sizes = {1e5, 5e5, 1e6};
        const char* full = std::getenv("VANTO_BENCH_FULL");
        if (full && std::strcmp(full, "1") == 0)
            sizes.push_back(2e6);
    }
    fs::create_directories(work);
    logging::LogService::setLogFile((work / "ordering.log").string());
    cholmod_common probe;
    cholmod_start(&probe);
    std::printf("CHOLMOD %d.%d.%d orderings on the two-sheet diode cell, one thread; default strategy: nmethods %d, "
                "methods %s %s %s, default_nesdis %d\n",
                CHOLMOD_MAIN_VERSION, CHOLMOD_SUB_VERSION, CHOLMOD_SUBSUB_VERSION, probe.nmethods,
                orderingName(probe.method[0].ordering), orderingName(probe.method[1].ordering),
                orderingName(probe.method[2].ordering), probe.default_nesdis);
    cholmod_finish(&probe);
    for (double target : sizes)
        printSize(target, repeats, work);
    return 0;
}
