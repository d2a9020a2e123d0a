// A whole cell sweep through the real kernel binary: a two-sheet diode cell on "basicrect"
// (top 15 Ohm/sq, bottom 0.1 Ohm/sq, contacts on opposite edges), full Newton with the default
// linear solver, five applied potentials 0 ... 0.8 V, at about 10^4, 10^5 and 10^6 unknowns (or
// the counts given on the command line). Two cells: "small", 10 x 10 mm with the diode-model
// law, and "large", 10 x 10 cm with a one-diode law with series resistance (tabulated from the
// implicit equation, so the kernel reads it as a local J-V law). The kernel runs twice per size: warm
// (each step starts from the nearest cached step) and cold (every step from zero). Its phase
// times come from the "task timing" log lines, its iterations and contact currents from the run
// record, its peak memory from wait4. The peak charged to the kernel is the cold run's, which
// meshes nothing (a cache hit at every step): the warm run's first step includes the Netgen
// child, which wait4 reports too, and that peak is shown apart.
//
// The Newton tolerance is tight on purpose: the relative residual divides a nodal sum, which
// shrinks like h^2, by the solution's norm, which grows like 1/h, so a fixed loose tolerance
// stops the finest grids early and the grid-convergence table would measure the stop instead
// of the discretisation.
//
// The floor is measured in this process on the same mesh (a mesh-cache hit) and the same system:
// one analysis, one assembly and one numeric factorisation + solve, each timed alone with
// CHOLMOD (or UMFPACK when the system is not positive definite) called directly; per step
// floor = analysis + (k + 1) assemblies + k factorisations for the step's k Newton iterations.
//
// Each size also runs on one thread with an emptied mesh cache beside the eight-thread run, for
// the table per size and thread count: wall, phases, time outside them, assembly per Newton step
// against one linear solve, the cold meshing share, peak memory per unknown and the currents.
//
// --table prints instead the whole-run table of the large cell only (default sizes 1e4 ... 2e6), one
// thread against the kernel's default threads, both on a mesh cache filled beforehand: wall, every
// phase of the task timing lines with its calls and time per call, full assemblies against
// residual-only evaluations (n/a while the line counts none), the time outside the phases, the
// peak resident bytes per unknown and the currents against the finest grid.
//
// Usage: bench_cell [--kernel PATH] [--csv DIR] [--work DIR] [--cells small,large] [--table] [unknowns ...]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "CellInputFile.h"
#include "CellSystem.h"

#include "core/Config.h"
#include "core/logging/LogService.h"
#include "fem/Discretization.h"
#include "fem/DiscretizationLayout.h"
#include "fem/Dof.h"
#include "fem/MeshRefinementDefinition.h"
#include "fem/SolutionMap.h"
#include "fem/physics/PhysicsType.h"
#include "fem/physics/SolverBlockStructure.h"
#include "fem/physics/laws/TransferLawMap.h"
#include "input/InputParser.h"
#include "input/SimulationParameters.h"
#include "meshing/factories/DiscretizationFactory.h"
#include "platform/SparseDirectSolver.h"
#include "platform/Threads.h"
#include "solve/InitialValues.h"

#ifndef VANTO_KERNEL_BINARY
#define VANTO_KERNEL_BINARY "vanto-kernel"
#endif

namespace fs = std::filesystem;

namespace {

using clock_type = std::chrono::steady_clock;

double since(clock_type::time_point t) { return std::chrono::duration<double>(clock_type::now() - t).count(); }

const int steps = 5;
const double volts[steps] = {0.0, 0.2, 0.4, 0.6, 0.8};

struct Cell {
    std::string name;
    double sideMm = 10;
    bool seriesResistance = false;
};

// Netgen gives about 5312 nodes per sheet at hmax 0.15 mm on the 10 x 10 mm square.
double hmaxFor(double unknowns, double sideMm) { return 0.15 * sideMm / 10.0 * std::sqrt(2.0 * 5312.0 / unknowns); }

// One-diode law with series resistance, J = J0 (exp((V - J Rs)/(n Vt)) - 1) - Jsc + Gp (V - J Rs),
// solved for J by bisection (monotone in J) on a 5 mV grid.
void writeSeriesDiodeTable(const fs::path& file)
{
    const double j0 = 1e-6, jsc = 150, gp = 2, n = 1.8, vt = 1.380649e-23 * 300 / 1.602176634e-19, rs = 1e-4;
    std::ofstream out(file);
    out.precision(12);
    for (int i = 0; i <= 300; ++i) {
        const double v = -0.2 + 0.005 * i;
        const auto f = [&](double j) {
            const double u = v - j * rs;
            return j0 * std::expm1(u / (n * vt)) - jsc + gp * u - j;
        };
        double lo = -1e4, hi = 1e4;
        for (int k = 0; k < 200; ++k) {
            const double mid = 0.5 * (lo + hi);
            (f(mid) > 0 ? lo : hi) = mid;
        }
        out << v << ',' << 0.5 * (lo + hi) << '\n';
    }
}

void writeInput(const fs::path& file, double hmax, const Cell& cell)
{
    std::string law = bench::diodeLaw();
    if (cell.seriesResistance) {
        writeSeriesDiodeTable(file.parent_path() / "jv-series.csv");
        law = R"(
        "subdomainName": "electrode", "electricCouplingLaw": "local-jv-file",
        "localJVFileParameters": {"materialName": "cell", "localJVFile": "jv-series.csv", "jUnit": "A/m^2", "vUnit": "V"})";
    }
    std::ofstream out(file);
    bench::writeCellInput(out, hmax, cell.sideMm, law, R"(,
"characterizations": [{"bcElectricCurrent": {"component": "topElectrode", "total": true, "localDistribution": false}}],
"simulationTools": {"sweep": {
    "id": "Condition.Dirichlet.Potential", "target": "top", "conditions": ["edge4"],
    "values": {"unit": "V", "range": {"start": 0.0, "end": 0.8, "step": 0.2}}
}})");
}

struct StepRecord {
    double meshing = 0, mesher = 0, cacheLookup = 0, cacheInsert = 0, assembly = 0, linear = 0, characterisation = 0,
           exportTime = 0;
    int assemblies = 0, solves = 0;
    int iterations = 0;
    double current = NAN;
    std::string line; // the step's task timing line
};

struct KernelRun {
    bool ok = false;
    double wall = 0;
    double peakBytes = 0;
    std::vector<StepRecord> steps;
};

// threads > 0: that many; 0: the bench's own setting; < 0: the kernel's default (every usable CPU).
KernelRun runKernel(const std::string& kernel, const fs::path& dir, const std::string& name, bool warm, int threads = 0)
{
    KernelRun run;
    const fs::path out = dir / name;
    fs::remove_all(out);
    fs::create_directories(out);
    const fs::path config = dir / (name + ".json");
    {
        std::ofstream c(config);
        c << R"({"exporter": ["vtk"], "enableSweepStepCache": )" << (warm ? "true" : "false")
          << R"(, "meshCacheConfig": {"meshCachePath": ")" << (dir / "meshcache.db").string() << "\"}}\n";
    }
    const std::string input = (dir / "input.json").string();
    const std::string configArg = "--config-file=" + config.string();
    const std::string outArg = out.string();
    const std::string console = (dir / (name + ".stdout")).string();

    const auto start = clock_type::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(dir.c_str()) != 0)
            ::_exit(126);
        if (threads != 0) {
            // The kernel derives its thread limit from this when it starts (this process's limit
            // and settled environment would hold it otherwise).
            if (threads > 0)
                ::setenv("OMP_NUM_THREADS", std::to_string(threads).c_str(), 1);
            else
                ::unsetenv("OMP_NUM_THREADS");
            ::unsetenv("OMP_THREAD_LIMIT");
            ::unsetenv("VANTO_THREADS_SETTLED");
        }
        const int fd = ::open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        ::execl(kernel.c_str(), kernel.c_str(), input.c_str(), outArg.c_str(), configArg.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    run.wall = since(start);
    run.peakBytes = static_cast<double>(usage.ru_maxrss) * 1024.0;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!run.ok) {
        std::fprintf(stderr, "kernel failed (status %d), see %s\n", status, console.c_str());
        return run;
    }

    // One "task timing" line per sweep step, in the order the steps ran (the simple sweeper runs
    // them in sweep order).
    std::ifstream log(out / "vanto.log");
    for (std::string line; std::getline(log, line);) {
        const auto at = line.find("task timing [s]: ");
        if (at == std::string::npos)
            continue;
        StepRecord s;
        s.line = line.substr(at);
        std::sscanf(line.c_str() + at,
                    "task timing [s]: meshing %lf (mesher %lf, cache lookup %lf, cache insert %lf), assembly %lf in "
                    "%d, linear solves %lf in %d, characterisation %lf, export %lf",
                    &s.meshing, &s.mesher, &s.cacheLookup, &s.cacheInsert, &s.assembly, &s.assemblies, &s.linear,
                    &s.solves, &s.characterisation, &s.exportTime);
        run.steps.push_back(s);
    }
    run.steps.resize(steps);

    std::ifstream recordFile(out / "simulationInfo.json");
    const auto record = nlohmann::json::parse(recordFile)["SimulationInfo"];
    auto stepOf = [&](const std::string& path) {
        const auto at = path.rfind("sweep_");
        return at == std::string::npos ? -1 : std::atoi(path.c_str() + at + 6) - 1;
    };
    for (const auto& c : record["convergenceInfos"]) {
        const int i = stepOf(c["path"].get<std::string>());
        if (i >= 0 && i < steps)
            run.steps[i].iterations += static_cast<int>(c["majorNorms"].size());
    }
    for (const auto& g : record["globalDataInfos"]) {
        const int i = stepOf(g["path"].get<std::string>());
        if (i < 0 || i >= steps)
            continue;
        for (const auto& e : g["globalDataEntries"])
            for (const auto& v : e["valuesPerSubdomain"])
                if (v["key"] == "edge4")
                    run.steps[i].current = v["value"].get<double>();
    }
    return run;
}

struct Floor {
    long unknowns = 0;
    bool cholesky = true;
    double cacheHit = 0, analysis = 0, assembly = 0, factor = 0;
    double factorBytes = 0;
};

template <class F>
double bestOf(int n, F&& f)
{
    double best = 1e300;
    for (int i = 0; i < n; ++i) {
        const auto t = clock_type::now();
        f();
        best = std::min(best, since(t));
    }
    return best;
}

Floor measureFloor(const fs::path& dir)
{
    Floor floor;
    const auto cell = bench::setUpCell(dir, "floor");
    floor.cacheHit = cell->meshingSeconds;
    la::SparseMatrix matrix;
    Eigen::VectorXd rhs;
    auto& assembly = *cell->assembly;
    const auto& parameters = cell->parameters;
    assembly.assemble(0, parameters, matrix, rhs); // the first one builds the pattern
    floor.assembly = bestOf(3, [&] { assembly.assemble(0, parameters, matrix, rhs); });
    floor.unknowns = matrix.rows();
    matrix.makeCompressed();

    Eigen::VectorXd x;
    platform::CholeskySolver cholesky;
    floor.analysis = bestOf(1, [&] { cholesky.analyze(matrix); });
    if (cholesky.factorize(matrix) == platform::SparseSolverStatus::Ok) {
        floor.factor = bestOf(2, [&] {
            cholesky.factorize(matrix);
            cholesky.solve(rhs, x);
        });
        floor.factorBytes = static_cast<double>(cholesky.factorBytes());
    } else {
        floor.cholesky = false;
        platform::LUSolver lu;
        floor.analysis = bestOf(1, [&] { lu.analyze(matrix); });
        floor.factor = bestOf(2, [&] {
            lu.factorize(matrix);
            lu.solve(matrix, rhs, x);
        });
        floor.factorBytes = static_cast<double>(lu.factorBytes());
    }
    return floor;
}

struct SizeResult {
    double target = 0;
    double hmax = 0;
    KernelRun warm, cold;
    KernelRun single; // one thread, meshing again
    Floor floor;
};

// The kernel's own peak: the cold run hits the mesh cache at every step, so no mesher child counts.
double kernelPeak(const SizeResult& r) { return r.cold.ok ? r.cold.peakBytes : r.warm.peakBytes; }

// Observed order of convergence of phi from three grids of sizes h1 < h2 < h3 with unequal
// refinement ratios (the fixed point of the generalised Richardson estimate); NaN without a
// clear monotone or oscillating trend.
double observedOrder(double h1, double h2, double h3, double phi1, double phi2, double phi3)
{
    const double e21 = phi2 - phi1, e32 = phi3 - phi2;
    if (e21 == 0.0 || e32 == 0.0)
        return NAN;
    const double r21 = h2 / h1, r32 = h3 / h2, s = e32 / e21 > 0 ? 1.0 : -1.0;
    double p = 1.0;
    for (int i = 0; i < 100; ++i) {
        const double q = std::log((std::pow(r21, p) - s) / (std::pow(r32, p) - s));
        p = std::abs(std::log(std::abs(e32 / e21)) + q) / std::log(r21);
        if (!std::isfinite(p))
            return NAN;
    }
    return p;
}

double stepFloor(const Floor& f, int k) { return f.analysis + (k + 1) * f.assembly + k * f.factor; }

} // namespace

// Runs one cell at every size and prints its tables; false when the kernel failed.
bool benchCell(const Cell& cell, const std::string& kernel, const fs::path& cellWork, const fs::path& csv,
               const std::vector<double>& sizes)
{
    std::vector<SizeResult> results;
    std::printf("\ncell \"%s\" (%g x %g mm, %s), sweep 5 steps 0..0.8 V, OMP_NUM_THREADS=%s, kernel %s\n",
                cell.name.c_str(), cell.sideMm, cell.sideMm,
                cell.seriesResistance ? "one-diode law with series resistance" : "diode-model law",
                std::getenv("OMP_NUM_THREADS"), kernel.c_str());
    std::printf("%9s %8s %7s %7s %7s %7s %7s %8s %9s %8s %6s %9s %7s %9s %8s %8s %8s %8s\n", "unknowns", "mesh s",
                "asm s", "lin s", "char s", "exp s", "wall s", "floor s", "(l+a)/fl", "fact B/u", "peakMB", "other B/u",
                "mshPkMB", "mesher s", "overhd %", "hit s", "hit/mesh", "load");
    for (double target : sizes) {
        SizeResult r;
        r.target = target;
        r.hmax = hmaxFor(target, cell.sideMm);
        const fs::path dir = cellWork / std::to_string(static_cast<long>(target));
        fs::create_directories(dir);
        writeInput(dir / "input.json", r.hmax, cell);
        fs::remove(dir / "meshcache.db"); // the first step meshes, the others hit the cache
        const std::string load = bench::loadAverage();
        r.warm = runKernel(kernel, dir, "warm", true);
        if (!r.warm.ok)
            return false;
        r.floor = measureFloor(dir);
        r.cold = runKernel(kernel, dir, "cold", false);
        fs::remove(dir / "meshcache.db");
        r.single = runKernel(kernel, dir, "single", true, 1);

        StepRecord sum;
        double floorSum = 0;
        for (const auto& s : r.warm.steps) {
            sum.meshing += s.meshing;
            sum.assembly += s.assembly;
            sum.linear += s.linear;
            sum.characterisation += s.characterisation;
            sum.exportTime += s.exportTime;
            floorSum += stepFloor(r.floor, s.iterations);
        }
        const auto& first = r.warm.steps.front();
        double hits = 0;
        for (int i = 1; i < steps; ++i)
            hits += r.warm.steps[i].meshing;
        hits /= steps - 1;
        const double overhead = (first.meshing - first.mesher) / first.mesher;
        const double other = (kernelPeak(r) - r.floor.factorBytes) / r.floor.unknowns;
        std::printf(
            "%9ld %8.3f %7.3f %7.3f %7.3f %7.3f %7.2f %8.3f %9.2f %8.0f %6.0f %9.0f %7.0f %9.3f %8.1f %8.4f %8.3f "
            "%8s\n",
            r.floor.unknowns, sum.meshing, sum.assembly, sum.linear, sum.characterisation, sum.exportTime, r.warm.wall,
            floorSum, (sum.linear + sum.assembly) / floorSum, r.floor.factorBytes / r.floor.unknowns,
            kernelPeak(r) / 1048576.0, other, r.warm.peakBytes / 1048576.0, first.mesher, 100.0 * overhead, hits,
            hits / first.meshing, load.c_str());
        std::fflush(stdout);
        results.push_back(std::move(r));
    }

    std::printf("\nper step (warm run; floor = analysis + (k+1) assemblies + k factorisations, %s)\n",
                results.empty() || results.front().floor.cholesky ? "CHOLMOD" : "UMFPACK");
    std::printf("%9s %5s %6s %6s %9s %9s %8s %10s %10s %9s\n", "unknowns", "V", "k warm", "k cold", "asm+lin s",
                "floor s", "ratio", "analysis s", "assembly s", "factor s");
    for (const auto& r : results)
        for (int i = 0; i < steps; ++i) {
            const auto& s = r.warm.steps[i];
            const double f = stepFloor(r.floor, s.iterations);
            std::printf("%9ld %5.1f %6d %6d %9.3f %9.3f %8.2f %10.3f %10.3f %9.3f\n", r.floor.unknowns, volts[i],
                        s.iterations, r.cold.ok ? r.cold.steps[i].iterations : -1, s.assembly + s.linear, f,
                        (s.assembly + s.linear) / f, r.floor.analysis, r.floor.assembly, r.floor.factor);
        }

    std::printf("\ngrid convergence: contact current of the top sheet [A]\n");
    // The current is the residual of the contact nodes' equations, which converges with the
    // stack current at second order.
    std::printf("(order: observed from this grid and the two coarser ones, h ~ unknowns^-1/2; 2 expected)\n");
    std::printf("%9s %8s %14s %14s %14s %14s %9s %9s\n", "unknowns", "hmax mm", "I(0 V)", "I(0.8 V)", "dI(0 V)",
                "dI(0.8 V)", "order 0V", "order .8V");
    const auto& finest = results.back().warm.steps;
    for (std::size_t i = 0; i < results.size(); ++i) {
        const auto& r = results[i];
        const auto& s = r.warm.steps;
        double order[2] = {NAN, NAN};
        if (i >= 2) {
            const auto h = [&](std::size_t k) {
                return 1.0 / std::sqrt(static_cast<double>(results[k].floor.unknowns));
            };
            for (int v = 0; v < 2; ++v) {
                const int step = v == 0 ? 0 : steps - 1;
                order[v] =
                    observedOrder(h(i), h(i - 1), h(i - 2), s[step].current, results[i - 1].warm.steps[step].current,
                                  results[i - 2].warm.steps[step].current);
            }
        }
        std::printf("%9ld %8.4f %14.7e %14.7e %14.3e %14.3e %9.2f %9.2f\n", r.floor.unknowns, r.hmax, s[0].current,
                    s[steps - 1].current, s[0].current - finest[0].current,
                    s[steps - 1].current - finest[steps - 1].current, order[0], order[1]);
    }

    // Per size and thread count; both runs start from an emptied mesh cache, so the first step
    // meshes. Their peaks include the mesher child; "hit B/u" is the kernel alone (cache hit).
    std::printf("\nper size and threads (mesh %%: cold meshing share of the wall; asm/lin: one assembly "
                "against one linear solve; dI against the finest grid)\n");
    std::printf("%9s %3s %8s %8s %8s %8s %7s %7s %8s %7s %8s %8s %14s %14s %10s %10s\n", "unknowns", "thr", "wall s",
                "mesh s", "asm s", "lin s", "other s", "mesh %", "asm/lin", "peakMB", "peak B/u", "hit B/u", "I(0 V)",
                "I(0.8 V)", "dI(0) %", "dI(.8) %");
    const auto printRun = [&](const SizeResult& r, const KernelRun& run, const KernelRun& finestRun, int threads,
                              bool single) {
        if (!run.ok)
            return;
        StepRecord sum;
        for (const auto& s : run.steps) {
            sum.meshing += s.meshing;
            sum.assembly += s.assembly;
            sum.linear += s.linear;
            sum.characterisation += s.characterisation;
            sum.exportTime += s.exportTime;
            sum.assemblies += s.assemblies;
            sum.solves += s.solves;
        }
        const double other = run.wall - sum.meshing - sum.assembly - sum.linear - sum.characterisation - sum.exportTime;
        const double perAssembly = sum.assembly / std::max(sum.assemblies, 1);
        const double perSolve = sum.linear / std::max(sum.solves, 1);
        const auto& f = finestRun.ok ? finestRun.steps : run.steps;
        const double u = static_cast<double>(r.floor.unknowns);
        std::printf("%9ld %3d %8.2f %8.2f %8.2f %8.2f %7.2f %7.1f %8.2f %7.0f %8.0f %8.0f %14.7e %14.7e %10.4f "
                    "%10.4f\n",
                    r.floor.unknowns, threads, run.wall, sum.meshing, sum.assembly, sum.linear, other,
                    100.0 * run.steps.front().meshing / run.wall, perAssembly / perSolve, run.peakBytes / 1048576.0,
                    run.peakBytes / u, single ? NAN : kernelPeak(r) / u, run.steps[0].current,
                    run.steps[steps - 1].current, 100.0 * (run.steps[0].current / f[0].current - 1.0),
                    100.0 * (run.steps[steps - 1].current / f[steps - 1].current - 1.0));
    };
    const char* teamText = std::getenv("OMP_NUM_THREADS");
    const int team = teamText ? std::atoi(teamText) : 0;
    for (const auto& r : results) {
        printRun(r, r.single, results.back().single, 1, true);
        printRun(r, r.warm, results.back().warm, team, false);
    }

    if (!csv.empty()) {
        fs::create_directories(csv);
        std::ofstream a(csv / (cell.name == "small" ? "cell.csv" : "cell-" + cell.name + ".csv"));
        a << "unknowns,hmax_mm,meshing_s,mesher_s,cache_hit_s,assembly_s,linear_s,characterisation_s,export_s,wall_s,"
             "floor_s,ratio,factor_bytes_per_unknown,peak_bytes,other_bytes_per_unknown,meshing_run_peak_bytes,"
             "solver\n";
        std::ofstream b(csv / (cell.name == "small" ? "cell_steps.csv" : "cell-" + cell.name + "_steps.csv"));
        b << "unknowns,volts,iterations_warm,iterations_cold,assembly_s,linear_s,floor_s,ratio,analysis_s,"
             "one_assembly_s,one_factor_s,current_A\n";
        for (const auto& r : results) {
            StepRecord sum;
            double floorSum = 0, hits = 0;
            for (int i = 0; i < steps; ++i) {
                const auto& s = r.warm.steps[i];
                sum.meshing += s.meshing;
                sum.assembly += s.assembly;
                sum.linear += s.linear;
                sum.characterisation += s.characterisation;
                sum.exportTime += s.exportTime;
                const double f = stepFloor(r.floor, s.iterations);
                floorSum += f;
                if (i > 0)
                    hits += s.meshing / (steps - 1);
                b << r.floor.unknowns << ',' << volts[i] << ',' << s.iterations << ','
                  << (r.cold.ok ? r.cold.steps[i].iterations : -1) << ',' << s.assembly << ',' << s.linear << ',' << f
                  << ',' << (s.assembly + s.linear) / f << ',' << r.floor.analysis << ',' << r.floor.assembly << ','
                  << r.floor.factor << ',' << s.current << '\n';
            }
            a << r.floor.unknowns << ',' << r.hmax << ',' << sum.meshing << ',' << r.warm.steps[0].mesher << ',' << hits
              << ',' << sum.assembly << ',' << sum.linear << ',' << sum.characterisation << ',' << sum.exportTime << ','
              << r.warm.wall << ',' << floorSum << ',' << (sum.assembly + sum.linear) / floorSum << ','
              << r.floor.factorBytes / r.floor.unknowns << ',' << kernelPeak(r) << ','
              << (kernelPeak(r) - r.floor.factorBytes) / r.floor.unknowns << ',' << r.warm.peakBytes << ','
              << (r.floor.cholesky ? "CHOLMOD" : "UMFPACK") << '\n';
        }
    }
    return true;
}

namespace {

// One phase of a task timing line: seconds, calls (-1 when the line gives none).
struct PhaseEntry {
    double seconds = 0;
    int calls = -1;
};

// "name 1.23 in 4" (or "name 1.23"), the name being the text before the number.
bool readEntry(const std::string& text, std::string& name, PhaseEntry& entry)
{
    const auto digit = text.find_first_of("0123456789");
    if (digit == std::string::npos)
        return false;
    name = text.substr(0, digit);
    char* end = nullptr;
    entry.seconds = std::strtod(text.c_str() + digit, &end);
    int calls = -1;
    if (std::sscanf(end, " in %d", &calls) == 1)
        entry.calls = calls;
    return true;
}

// The top-level phases of a task timing line ("meshing", "assembly", "linear solves", ...), and the
// residual-only evaluations wherever the line names them (a phase of its own or inside another's
// parentheses); residualTopLevel says which.
struct TimingLine {
    std::vector<std::pair<std::string, PhaseEntry>> phases;
    PhaseEntry residual{0, -1};
    bool residualTopLevel = false;

    PhaseEntry get(const char* key) const
    {
        for (const auto& [name, e] : phases)
            if (name.find(key) != std::string::npos && name.find("residual") == std::string::npos)
                return e;
        return {};
    }
    double total() const
    {
        double t = 0;
        for (const auto& p : phases)
            t += p.second.seconds;
        return t;
    }
};

TimingLine parseTiming(const std::string& line)
{
    TimingLine t;
    const std::string head = "task timing [s]: ";
    const auto at = line.find(head);
    if (at == std::string::npos)
        return t;
    const std::string body = line.substr(at + head.size());
    int depth = 0;
    std::string piece;
    auto flush = [&] {
        std::string name;
        PhaseEntry e;
        if (readEntry(piece, name, e)) {
            if (name.find("residual") != std::string::npos)
                t.residualTopLevel = true;
            t.phases.emplace_back(name, e);
        }
        piece.clear();
    };
    for (const char c : body) {
        if (c == '(')
            ++depth;
        if (c == ')')
            --depth;
        if (c == ',' && depth == 0)
            flush();
        else if (depth == 0 && c != ')')
            piece += c;
    }
    flush();
    const auto r = body.find("residual");
    if (r != std::string::npos) {
        std::string name;
        readEntry(body.substr(r), name, t.residual);
    }
    return t;
}

struct TableRun {
    int threads = 0; // 0: the kernel's default
    KernelRun run;
    PhaseEntry meshing, assembly, residual, linear, characterisation, exportTime;
    double outside = 0;
};

TableRun summarise(int threads, KernelRun run)
{
    TableRun t;
    t.threads = threads;
    double phases = 0;
    bool counted = false;
    for (const auto& s : run.steps) {
        const TimingLine line = parseTiming(s.line);
        auto add = [](PhaseEntry& into, const PhaseEntry& e) {
            into.seconds += e.seconds;
            if (e.calls >= 0)
                into.calls = std::max(into.calls, 0) + e.calls;
        };
        add(t.meshing, line.get("meshing"));
        add(t.assembly, line.get("assembl"));
        add(t.linear, line.get("linear"));
        add(t.characterisation, line.get("character"));
        add(t.exportTime, line.get("export"));
        add(t.residual, line.residual);
        counted = counted || line.residual.calls >= 0;
        phases += line.total();
    }
    if (t.meshing.calls < 0)
        t.meshing.calls = static_cast<int>(run.steps.size());
    if (!counted)
        t.residual = {0, -1};
    t.outside = run.wall - phases;
    t.run = std::move(run);
    return t;
}

std::string countAndCall(const PhaseEntry& e)
{
    char text[64];
    if (e.calls > 0)
        std::snprintf(text, sizeof text, "%8.2f %3d x %7.3f", e.seconds, e.calls, e.seconds / e.calls);
    else
        std::snprintf(text, sizeof text, "%8.2f   - x     n/a", e.seconds);
    return text;
}

// The whole-run table of the 10 cm cell: per size one run on one thread and one on the kernel's
// default threads, both on a mesh cache filled beforehand (no step meshes), the sweep step cache on.
bool benchTable(const std::string& kernel, const fs::path& work, const std::vector<double>& sizes)
{
    const Cell cell{"large", 100.0, true};
    struct Row {
        long unknowns = 0;
        std::vector<TableRun> runs;
    };
    std::vector<Row> rows;
    for (double target : sizes) {
        const fs::path dir = work / "table" / std::to_string(static_cast<long>(target));
        fs::create_directories(dir);
        writeInput(dir / "input.json", hmaxFor(target, cell.sideMm), cell);
        fs::remove(dir / "meshcache.db");
        Row row;
        {
            // Meshes once into the cache; the runs below only hit it.
            const auto primed = bench::setUpCell(dir, "prime");
            row.unknowns = static_cast<long>(primed->discretization->getSolution(2)->getSolutionVector()->size());
        }
        for (const int threads : {1, -1}) {
            std::fprintf(stderr, "table: %ld unknowns, %s thread(s), load %s\n", row.unknowns,
                         threads > 0 ? "1" : "default", bench::loadAverage().c_str());
            KernelRun run = runKernel(kernel, dir, threads > 0 ? "table-1" : "table-default", true, threads);
            if (!run.ok)
                return false;
            row.runs.push_back(summarise(threads > 0 ? threads : 0, std::move(run)));
        }
        rows.push_back(std::move(row));
    }

    std::printf("\nwhole run, cell \"large\" (100 x 100 mm, one-diode law with series resistance), 5 steps 0..0.8 V, "
                "mesh cache filled beforehand, kernel %s\n",
                kernel.c_str());
    std::printf("(phases: total s, calls x s per call; full/res: full assemblies against residual-only "
                "evaluations; outside: wall less every phase; dI against the finest grid, same threads)\n");
    std::printf("%9s %4s %8s %23s %23s %9s %23s %23s %7s %7s %8s %6s %7s %8s %14s %14s %9s %9s\n", "unknowns",
                "thr", "wall s", "meshing", "assembly", "full/res", "residual evaluations", "linear solves", "char s", "exp s", "outside", "out %",
                "peakMB", "peak B/u", "I(0 V)", "I(0.8 V)", "dI(0) %", "dI(.8) %");
    for (const Row& row : rows)
        for (std::size_t k = 0; k < row.runs.size(); ++k) {
            const TableRun& t = row.runs[k];
            const auto& steps = t.run.steps;
            const auto& finest = rows.back().runs[k].run.steps;
            char ratio[32];
            if (t.residual.calls >= 0)
                std::snprintf(ratio, sizeof ratio, "%d/%d", t.assembly.calls, t.residual.calls);
            else
                std::snprintf(ratio, sizeof ratio, "%d/n/a", t.assembly.calls);
            char threads[8];
            std::snprintf(threads, sizeof threads, "%s", t.threads > 0 ? std::to_string(t.threads).c_str() : "def");
            const PhaseEntry residual = t.residual.calls >= 0 ? t.residual : PhaseEntry{0, 0};
            std::printf("%9ld %4s %8.2f %23s %23s %9s %23s %23s %7.2f %7.2f %8.2f %6.2f %7.0f %8.0f %14.7e %14.7e %9.4f "
                        "%9.4f\n",
                        row.unknowns, threads, t.run.wall, countAndCall(t.meshing).c_str(),
                        countAndCall(t.assembly).c_str(), ratio, countAndCall(residual).c_str(),
                        countAndCall(t.linear).c_str(),
                        t.characterisation.seconds, t.exportTime.seconds, t.outside, 100.0 * t.outside / t.run.wall,
                        t.run.peakBytes / 1048576.0, t.run.peakBytes / static_cast<double>(row.unknowns),
                        steps[0].current, steps[steps.size() - 1].current,
                        100.0 * (steps[0].current / finest[0].current - 1.0),
                        100.0 * (steps[steps.size() - 1].current / finest[finest.size() - 1].current - 1.0));
        }
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    setenv("OMP_NUM_THREADS", "8", 0);
    platform::settleThreadEnvironment(argv);
    std::string kernel = VANTO_KERNEL_BINARY;
    fs::path csv;
    fs::path work = fs::temp_directory_path() / ("vanto_bench_cell_" + std::to_string(::getpid()));
    std::vector<double> sizes;
    std::string cellNames = "small,large";
    bool table = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--kernel" && i + 1 < argc)
            kernel = argv[++i];
        else if (a == "--csv" && i + 1 < argc)
            csv = argv[++i];
        else if (a == "--work" && i + 1 < argc)
            work = argv[++i];
        else if (a == "--cells" && i + 1 < argc)
            cellNames = argv[++i];
        else if (a == "--table")
            table = true;
        else
            sizes.push_back(std::atof(a.c_str()));
    }
    if (sizes.empty())
        sizes = table ? std::vector<double>{1e4, 1e5, 1e6, 2e6} : std::vector<double>{1e4, 1e5, 1e6};
    fs::create_directories(work);
    logging::LogService::setLogFile((work / "floor.log").string());
    if (table)
        return benchTable(kernel, work, sizes) ? 0 : 1;
    const Cell cells[] = {{"small", 10.0, false}, {"large", 100.0, true}};
    for (const auto& cell : cells) {
        if (("," + cellNames + ",").find("," + cell.name + ",") == std::string::npos)
            continue;
        if (!benchCell(cell, kernel, work / cell.name, csv, sizes))
            return 1;
    }

    return 0;
}
