// A P1 Laplacian on a structured triangle grid, Dirichlet on the outer boundary, assembled
// through the sparse-system layer; analysed once and factorised five times through the
// layer, against CHOLMOD called directly on the same matrix; then the layer's factorisation and
// solve with CHOLMOD's dense blocks on each given count of BLAS threads, the counts alternating so
// that a change in the machine's load touches all alike (the kernel keeps the BLAS on one thread).
// Usage: bench_factorisation [nodes per side [BLAS thread counts, e.g. 1,2,4,8]]; run with
// OPENBLAS_THREAD_TIMEOUT=4 for BLAS workers that sleep between blocks instead of spinning.
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <sys/resource.h>

#include <Eigen/Dense>
#include <cholmod.h>

#include "la/ConstraintEntries.h"
#include "la/ElementColouring.h"
#include "la/SparsityPattern.h"
#include "platform/SparseDirectSolver.h"

namespace {

double seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

constexpr int repeats = 5;

} // namespace

int main(int argc, char** argv)
{
    // m counts nodes, not cells, so a side has m - 1 cells and m must be at least 2 for h to be
    // finite. The default 1000 gives 1000000 unknowns and h = 1/999.
    const int m = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int n = m * m;
    const double h = 1.0 / (m - 1);
    using clock = std::chrono::steady_clock;

    auto t0 = clock::now();
    std::vector<std::array<int, 3>> tris;
    tris.reserve(2 * static_cast<std::size_t>(m - 1) * (m - 1));
    for (int j = 0; j + 1 < m; ++j)
        for (int i = 0; i + 1 < m; ++i) {
            // Node (i, j) has number j * m + i; b lies right of a, c above it and d diagonally
            // opposite. Both triangles contain the diagonal a-d.
            const int a = j * m + i, b = a + 1, c = a + m, d = c + 1;
            tris.push_back({a, b, d});
            tris.push_back({a, d, c});
        }
    la::SparsityPatternBuilder builder(n);
    builder.reserve(tris.size(), 3);
    // The position in tris becomes the element number: the assembly below pairs element e of the
    // pattern with tris[e], so the order must not change in between.
    for (const auto& t : tris)
        builder.addElement(t);
    const la::SparsityPattern pattern(builder);
    std::vector<int> boundary;
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < m; ++i)
            if (i == 0 || j == 0 || i == m - 1 || j == m - 1)
                boundary.push_back(j * m + i);
    const la::ConstraintEntries constraints(pattern, boundary);
    const double patternTime = seconds(t0);

    // Stiffness of a right triangle with legs h; the same for both orientations used here.
    auto stiffness = [&](const std::array<int, 3>& t) {
        Eigen::Matrix<double, 2, 3> grad;
        // The remainder and quotient by m turn a node number back into its column and row; the
        // factor h is applied to the Jacobian afterwards.
        const double xy[3][2] = {{double(t[0] % m), double(t[0] / m)},
                                 {double(t[1] % m), double(t[1] / m)},
                                 {double(t[2] % m), double(t[2] / m)}};
        Eigen::Matrix2d jac;
        // Eigen fills row by row, so the columns of jac are the edges from the first node to the
        // second and to the third. For triangle a, b, d they are (1, 0) and (1, 1) before scaling.
        jac << xy[1][0] - xy[0][0], xy[2][0] - xy[0][0], xy[1][1] - xy[0][1], xy[2][1] - xy[0][1];
        jac *= h;
        Eigen::Matrix<double, 2, 3> ref;
        ref << -1, 1, 0, -1, 0, 1;
        grad = jac.inverse().transpose() * ref;
        // The conversion to Matrix3d evaluates the product here; a bare return would hand back an
        // Eigen expression that still refers to the local grad. The h of area and gradients
        // cancels: triangle a, b, d gives rows (0.5, -0.5, 0), (-0.5, 1, -0.5) and (0, -0.5, 0.5).
        return Eigen::Matrix3d(0.5 * std::abs(jac.determinant()) * grad.transpose() * grad);
    };

    // Plain adds collide unless the threads work on one colour at a time.
    const la::ElementColouring colouring(pattern, 64);
    platform::SparseMatrix a = pattern.createMatrix();
    t0 = clock::now();
#pragma omp parallel
    // Each thread walks through the colours itself, and the inner loop shares out the runs of one
    // colour. The barrier at the end of that inner loop holds the threads back until the colour is
    // done; with nowait, two colours could write to the same entry at once.
    for (int c = 0; c < colouring.colourCount(); ++c) {
        const auto runs = colouring.runs(c);
#pragma omp for schedule(dynamic, 1)
        for (long r = 0; r < static_cast<long>(runs.size()); ++r)
            for (int e = colouring.runBegin(runs[r]); e < colouring.runEnd(runs[r]); ++e)
                pattern.addElementMatrix(a, e, stiffness(tris[e]));
    }
    // Clearing the columns along with the rows keeps the matrix symmetric, as the Cholesky
    // factorisations below require.
    constraints.apply(a, la::ConstraintEntries::Clear::RowsAndColumns, 1.0);
    const double assemblyTime = seconds(t0);
    const bool symmetric = pattern.isSymmetric(a);
    Eigen::VectorXd b = Eigen::VectorXd::Ones(n);
    constraints.applyToVector(b);

    std::printf("P1 Laplacian: %d unknowns, %d stored entries, %zu elements, symmetric %s\n", n, pattern.nonZeros(),
                tris.size(), symmetric ? "yes" : "no");
    std::printf("pattern + constraint lists %.3f s, threaded assembly %.3f s\n", patternTime, assemblyTime);

    // Through the layer, and CHOLMOD directly with the same settings on the same arrays.
    // The two alternate, so that a change in the machine's load touches both alike.
    platform::CholeskySolver layer;
    // Set before either side is timed, so the direct CHOLMOD calls and the layer run their dense
    // blocks on the same number of threads.
    platform::holdBlasToOneThread();
    cholmod_common c;
    cholmod_start(&c);
    // Forces the supernodal method, where the default would let CHOLMOD choose between simplicial
    // and supernodal by the matrix.
    c.supernodal = CHOLMOD_SUPERNODAL;
    // s is a view that borrows the arrays of a without copying them. The matrix must outlive it
    // and keep its storage, and s must not be passed to cholmod_free_sparse.
    cholmod_sparse s{};
    s.nrow = s.ncol = n;
    s.nzmax = a.nonZeros();
    s.p = a.outerIndexPtr();
    s.i = a.innerIndexPtr();
    s.x = a.valuePtr();
    // A negative stype makes CHOLMOD read just the lower triangle and take the upper one as its
    // mirror image. As the matrix is symmetric, it makes no difference whether the arrays are read
    // as rows or as columns.
    s.stype = -1;
    s.itype = CHOLMOD_INT;
    s.xtype = CHOLMOD_REAL;
    s.dtype = CHOLMOD_DOUBLE;
    s.sorted = s.packed = 1;
    cholmod_dense* rhs = cholmod_zeros(n, 1, CHOLMOD_REAL, &c);
    std::copy(b.data(), b.data() + n, static_cast<double*>(rhs->x));

    Eigen::VectorXd x;
    t0 = clock::now();
    // The symbolic analysis depends on the pattern alone, so one call serves the factorisations
    // that follow, here and in the thread runs further down.
    if (layer.analyze(a) != platform::SparseSolverStatus::Ok) {
        std::fprintf(stderr, "the layer's analysis failed\n");
        return 1;
    }
    const double layerAnalysis = seconds(t0);
    t0 = clock::now();
    cholmod_factor* l = cholmod_analyze(&s, &c);
    const double directAnalysis = seconds(t0);

    double layerFactor = 0.0, directFactor = 0.0;
    for (int r = 0; r < repeats; ++r) {
        t0 = clock::now();
        if (layer.factorize(a) != platform::SparseSolverStatus::Ok ||
            layer.solve(b, x) != platform::SparseSolverStatus::Ok) {
            std::fprintf(stderr, "the layer's factorisation or solve failed\n");
            return 1;
        }
        layerFactor += seconds(t0);
        t0 = clock::now();
        // Refills the numerical values of l in place on the analysis made above, which is what the
        // layer's factorize is compared with.
        cholmod_factorize(&s, l, &c);
        cholmod_dense* sol = cholmod_solve(CHOLMOD_A, l, rhs, &c);
        // The clock is read before the solution is freed, so releasing the memory that
        // cholmod_solve allocated isn't charged to CHOLMOD.
        directFactor += seconds(t0);
        cholmod_free_dense(&sol, &c);
    }
    // Checks the layer's solution from the last round against the assembled matrix, relative to
    // the right-hand side.
    const double residual = (a * x - b).norm() / b.norm();
    const std::size_t bytes = layer.factorBytes();
    // The factor and the right-hand side were allocated through c, so they are freed before
    // cholmod_finish ends it.
    cholmod_free_factor(&l, &c);
    cholmod_free_dense(&rhs, &c);
    cholmod_finish(&c);

    std::printf("%-28s %10s %14s\n", "", "analysis s", "5x (fact+solve) s");
    std::printf("%-28s %10.3f %14.3f\n", "layer", layerAnalysis, layerFactor);
    std::printf("%-28s %10.3f %14.3f\n", "CHOLMOD direct (floor)", directAnalysis, directFactor);
    // Zero means equal speed: 10.2 s for the layer against 10.0 s direct prints as +2.00 %.
    std::printf("overhead of the layer: factorisations %+.2f %%, analysis+factorisations %+.2f %%\n",
                100.0 * (layerFactor / directFactor - 1.0),
                100.0 * ((layerAnalysis + layerFactor) / (directAnalysis + directFactor) - 1.0));
    std::printf("relative residual %.2e, factor %.1f bytes per unknown\n", residual, double(bytes) / n);

    std::vector<int> counts;
    std::istringstream list(argc > 2 ? argv[2] : "");
    // Items that atoi turns into zero or less are skipped, so "1,2,x,0" leaves 1 and 2. The order
    // is kept, and the first count becomes the reference of the table.
    for (std::string item; std::getline(list, item, ',');)
        if (std::atoi(item.c_str()) > 0)
            counts.push_back(std::atoi(item.c_str()));
    using SetThreads = void (*)(int);
    // Looking the symbol up at run time avoids a link dependency on OpenBLAS. With another BLAS
    // the pointer is null and the program ends normally without the thread table.
    const auto setBlasThreads = reinterpret_cast<SetThreads>(dlsym(RTLD_DEFAULT, "openblas_set_num_threads"));
    if (counts.empty() || !setBlasThreads)
        return 0;
    // Adds user and system time over the threads of the process, so it grows faster than wall time
    // when several are busy: four threads at work for 1 s give about 4 s.
    const auto cpuSeconds = [] {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + 1e-6 * double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
    };
    std::vector<double> best(counts.size(), 1e300), total(counts.size(), 0.0), cpu(counts.size(), 0.0);
    std::vector<Eigen::VectorXd> xs(counts.size());
    for (int r = 0; r < repeats; ++r)
        for (std::size_t i = 0; i < counts.size(); ++i) {
            // Switched before both clocks start, so the cost of changing the thread count stays
            // out of the figures.
            setBlasThreads(counts[i]);
            const double cpu0 = cpuSeconds();
            t0 = clock::now();
            if (layer.factorize(a) != platform::SparseSolverStatus::Ok ||
                layer.solve(b, xs[i]) != platform::SparseSolverStatus::Ok) {
                std::fprintf(stderr, "the layer's factorisation or solve failed\n");
                return 1;
            }
            const double t = seconds(t0);
            cpu[i] += cpuSeconds() - cpu0;
            best[i] = std::min(best[i], t);
            total[i] += t;
        }
    setBlasThreads(1);
    std::printf("\nthe layer's factorisation + solve by BLAS threads, %d alternating runs each\n", repeats);
    std::printf("%-12s %10s %10s %10s %12s %14s\n", "BLAS threads", "best s", "mean s", "speed-up", "CPU s/run",
                "max |x - x1|");
    // Speed-up and solution difference refer to the first count in the list, whose own row shows
    // 1.00 and 0; listing 1 first compares against a single thread. Best times of 2.0 s and 0.5 s
    // give 4.00. Small differences are expected, as another split of the dense blocks can round
    // differently.
    for (std::size_t i = 0; i < counts.size(); ++i)
        std::printf("%-12d %10.3f %10.3f %10.2f %12.3f %14.2e\n", counts[i], best[i], total[i] / repeats,
                    best[0] / best[i], cpu[i] / repeats, (xs[i] - xs[0]).cwiseAbs().maxCoeff());
    return 0;
}
