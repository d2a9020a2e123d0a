/*
 * Checks the sparse Cholesky and LU solvers on small grid matrices through the returned status,
 * the relative residual and the number of pattern analyses. A matrix goes to factorize first and
 * then to solve, which refuses to work without a valid factor. The last Cholesky analysis is
 * shared between solver objects, so a count depends on the pattern factorised before it; the tests
 * that check counts therefore use grid sizes of their own.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "platform/Sanitizer.h"
#include "platform/SparseDirectSolver.h"

namespace {

using platform::CholeskySolver;
using platform::LUSolver;
using platform::SparseMatrix;
using platform::SparseSolverStatus;

// Five-point operator on an m × m grid: diagonal d, neighbours -1, plus an unsymmetric
// convection part c on the x neighbours.
SparseMatrix gridOperator(int m, double d, double c)
{
    std::vector<Eigen::Triplet<double>> t;
    // Unknowns are numbered along x first: on a grid with m = 12, the node (3, 2) is unknown 27.
    auto id = [m](int i, int j) { return j * m + i; };
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < m; ++i) {
            // A node has at most four neighbours of -1, so with c = 0 a diagonal of 4.5 outweighs
            // them and the matrix is symmetric positive definite. A diagonal of 1.0 does not,
            // which other tests use on purpose.
            t.emplace_back(id(i, j), id(i, j), d);
            // The bounds tests keep the end of one grid line from being linked to the start of the
            // next. With c = 0.3 the two x neighbours get -1.3 and -0.7, so mirrored entries
            // differ while the pattern stays symmetric.
            if (i > 0)
                t.emplace_back(id(i, j), id(i - 1, j), -1.0 - c);
            if (i + 1 < m)
                t.emplace_back(id(i, j), id(i + 1, j), -1.0 + c);
            if (j > 0)
                t.emplace_back(id(i, j), id(i, j - 1), -1.0);
            if (j + 1 < m)
                t.emplace_back(id(i, j), id(i, j + 1), -1.0);
        }
    SparseMatrix a(m * m, m * m);
    // The matrix comes out compressed, which code walking its raw value array by nonZeros relies
    // on.
    a.setFromTriplets(t.begin(), t.end());
    return a;
}

double relativeResidual(const SparseMatrix& a, const Eigen::VectorXd& x, const Eigen::VectorXd& b)
{
    // b must not be zero, as its norm is the divisor.
    return (a * x - b).norm() / b.norm();
}

TEST(SparseDirectSolver, CholeskySolvesAndRefactorisesWithoutNewAnalysis)
{
    SparseMatrix a = gridOperator(12, 4.5, 0.0);
    const Eigen::VectorXd b = Eigen::VectorXd::LinSpaced(a.rows(), -1.0, 2.0);
    CholeskySolver solver;
    Eigen::VectorXd x;
    for (double scale : {1.0, 3.0, 0.25}) {
        SparseMatrix scaled = a;
        for (int k = 0; k < scaled.nonZeros(); ++k) // changed values, same pattern
            scaled.valuePtr()[k] *= scale * (scaled.innerIndexPtr()[k] % 3 == 0 ? 1.0 : 1.1);
        // The factors above depend on the row, which breaks symmetry; averaging with the transpose
        // restores it without changing the pattern. A row with diagonal 4.5 then has neighbours of
        // at most 1.05 each, 4.2 in total, so the matrix stays positive definite. The transpose is
        // copied because Eigen does not add sparse matrices of different storage order.
        scaled = (SparseMatrix(scaled.transpose()) + scaled) * 0.5;
        ASSERT_EQ(solver.factorize(scaled), SparseSolverStatus::Ok);
        ASSERT_EQ(solver.solve(b, x), SparseSolverStatus::Ok);
        EXPECT_LT(relativeResidual(scaled, x, b), 1e-12);
    }
    // Three factorisations, but one analysis, because only values changed.
    EXPECT_EQ(solver.analysisCount(), 1);
    EXPECT_GT(solver.factorBytes(), 0u);

    const SparseMatrix other = gridOperator(5, 4.5, 0.0); // a new pattern is analysed anew
    ASSERT_EQ(solver.factorize(other), SparseSolverStatus::Ok);
    EXPECT_EQ(solver.analysisCount(), 2);
}

TEST(SparseDirectSolver, ANewCholeskySolverReusesTheLastAnalysisOfTheSamePatternOnly)
{
    const SparseMatrix a = gridOperator(9, 4.5, 0.0);
    const Eigen::VectorXd b = Eigen::VectorXd::Ones(a.rows());
    Eigen::VectorXd first, x;
    {
        CholeskySolver solver;
        ASSERT_EQ(solver.factorize(a), SparseSolverStatus::Ok);
        ASSERT_EQ(solver.solve(b, first), SparseSolverStatus::Ok);
        EXPECT_EQ(solver.analysisCount(), 1);
    }
    // Like the next sweep step: a fresh solver on the same pattern; the shared ordering gives
    // the very same solution.
    CholeskySolver same;
    ASSERT_EQ(same.factorize(a), SparseSolverStatus::Ok);
    ASSERT_EQ(same.solve(b, x), SparseSolverStatus::Ok);
    // The count belongs to each solver object. Zero means the analysis was taken over from the
    // solver above, which has already been destroyed, so the shared analysis must outlive its
    // creator.
    EXPECT_EQ(same.analysisCount(), 0);
    // Exact equality is intended: the same ordering leads to the same rounding.
    EXPECT_EQ(x, first);

    // Same size and entry count, one entry moved: analysed anew.
    SparseMatrix moved = a;
    moved.coeffRef(0, 1) = 0.0;
    moved.coeffRef(1, 0) = 0.0;
    // Setting entries to zero leaves them stored, so they must be pruned to leave the pattern.
    // Both halves of the pair are removed and reinserted elsewhere to keep the matrix symmetric.
    moved.prune([](int r, int c, double) { return !((r == 0 && c == 1) || (r == 1 && c == 0)); });
    moved.coeffRef(0, 2) = moved.coeffRef(2, 0) = -1.0;
    // Inserting through coeffRef can leave gaps in the storage, which this closes.
    moved.makeCompressed();
    // Equal counts make the test meaningful: a lookup by size and entry count alone would wrongly
    // reuse the old analysis.
    ASSERT_EQ(moved.nonZeros(), a.nonZeros());
    CholeskySolver other;
    ASSERT_EQ(other.factorize(moved), SparseSolverStatus::Ok);
    ASSERT_EQ(other.solve(b, x), SparseSolverStatus::Ok);
    EXPECT_LT(relativeResidual(moved, x, b), 1e-12);
    EXPECT_EQ(other.analysisCount(), 1);
}

TEST(SparseDirectSolver, CholeskyReportsNotPositiveDefiniteAndLUSolvesTheSameMatrix)
{
    // The eigenvalues run from about 1 - 3.76 = -2.76 to 4.76, so both signs occur but none of the
    // diagonal entries shows it.
    const SparseMatrix a = gridOperator(8, 1.0, 0.0); // symmetric indefinite
    const Eigen::VectorXd b = Eigen::VectorXd::Ones(a.rows());
    CholeskySolver cholesky;
    EXPECT_EQ(cholesky.factorize(a), SparseSolverStatus::NotPositiveDefinite);
    EXPECT_FALSE(cholesky.factorized());
    Eigen::VectorXd x;
    // A failed factorisation leaves nothing to solve with, and solve must say so instead of
    // returning a result.
    EXPECT_EQ(cholesky.solve(b, x), SparseSolverStatus::InvalidInput);

    // After the failure the same analysis serves a positive definite matrix.
    EXPECT_EQ(cholesky.factorize(gridOperator(8, 4.5, 0.0)), SparseSolverStatus::Ok);
    EXPECT_EQ(cholesky.analysisCount(), 1);

    LUSolver lu;
    ASSERT_EQ(lu.factorize(a), SparseSolverStatus::Ok);
    ASSERT_EQ(lu.solve(a, b, x), SparseSolverStatus::Ok);
    EXPECT_LT(relativeResidual(a, x, b), 1e-10);
}

TEST(SparseDirectSolver, LUSolvesUnsymmetricSystemsAndReusesItsAnalysis)
{
    LUSolver lu;
    Eigen::VectorXd x;
    // The values change with c but the pattern does not, so one analysis serves all three systems.
    for (double c : {0.3, 0.9, -0.5}) {
        const SparseMatrix a = gridOperator(10, 4.0, c);
        const Eigen::VectorXd b = Eigen::VectorXd::LinSpaced(a.rows(), 1.0, 3.0);
        ASSERT_EQ(lu.factorize(a), SparseSolverStatus::Ok);
        ASSERT_EQ(lu.solve(a, b, x), SparseSolverStatus::Ok);
        EXPECT_LT(relativeResidual(a, x, b), 1e-12);
    }
    EXPECT_EQ(lu.analysisCount(), 1);
}

// The ordering must cope with graphs it cannot split: one node, no edges, disconnected parts.
TEST(SparseDirectSolver, CholeskySolvesPatternsWithoutEdgesOrWithDisconnectedParts)
{
    auto blockDiagonal = [](const SparseMatrix& a, const SparseMatrix& b) {
        std::vector<Eigen::Triplet<double>> t;
        for (int k = 0; k < 2; ++k) {
            const SparseMatrix& m = k == 0 ? a : b;
            // The second block is shifted by the size of the first in both rows and columns, so no
            // entry links the two parts.
            const int offset = k == 0 ? 0 : static_cast<int>(a.rows());
            for (int c = 0; c < m.outerSize(); ++c)
                for (SparseMatrix::InnerIterator it(m, c); it; ++it)
                    t.emplace_back(offset + static_cast<int>(it.row()), offset + c, it.value());
        }
        SparseMatrix s(a.rows() + b.rows(), a.cols() + b.cols());
        s.setFromTriplets(t.begin(), t.end());
        return s;
    };
    SparseMatrix diagonal(300, 300);
    diagonal.setIdentity();
    diagonal *= 2.0;
    // In turn: a single unknown, 300 unknowns without edges, two grids of 400 and 289, and a grid
    // of 625 beside 300 isolated nodes.
    const SparseMatrix cases[] = {
        gridOperator(1, 3.0, 0.0),
        diagonal,
        blockDiagonal(gridOperator(20, 4.5, 0.0), gridOperator(17, 4.5, 0.0)),
        blockDiagonal(gridOperator(25, 4.5, 0.0), diagonal),
    };
    for (const auto& a : cases) {
        const Eigen::VectorXd b = Eigen::VectorXd::LinSpaced(a.rows(), 1.0, 2.0);
        CholeskySolver solver;
        Eigen::VectorXd x;
        ASSERT_EQ(solver.factorize(a), SparseSolverStatus::Ok) << a.rows() << " unknowns";
        ASSERT_EQ(solver.solve(b, x), SparseSolverStatus::Ok);
        EXPECT_LT(relativeResidual(a, x, b), 1e-12) << a.rows() << " unknowns";
    }
}

TEST(SparseDirectSolver, ReportsSingularAndInvalidInput)
{
    SparseMatrix a = gridOperator(4, 4.0, 0.0);
    // The zeros remain stored, so the pattern looks regular and the singularity can be found only
    // from the values.
    for (int c = 0; c < a.outerSize(); ++c) // explicit zeros in column 3: singular, pattern kept
        if (c == 3)
            for (SparseMatrix::InnerIterator it(a, c); it; ++it)
                it.valueRef() = 0.0;
    LUSolver lu;
    EXPECT_EQ(lu.factorize(a), SparseSolverStatus::Singular);
    EXPECT_FALSE(lu.factorized());

    CholeskySolver cholesky;
    EXPECT_EQ(cholesky.factorize(SparseMatrix(3, 4)), SparseSolverStatus::InvalidInput);
    EXPECT_EQ(lu.factorize(SparseMatrix(0, 0)), SparseSolverStatus::InvalidInput);
    // This factorisation succeeds with 16 unknowns, so the refusal below is due to the right-hand
    // side of length 3 alone.
    ASSERT_EQ(cholesky.factorize(gridOperator(4, 4.0, 0.0)), SparseSolverStatus::Ok);
    Eigen::VectorXd x;
    EXPECT_EQ(cholesky.solve(Eigen::VectorXd::Ones(3), x), SparseSolverStatus::InvalidInput);
}

// The BLAS maps a 128 MiB work buffer at its first call and retries for ever when that fails: under
// an address-space cap without room for it, the factorisations are refused as out of memory. In a
// child, the libraries opened first and the cap put just above what the child maps then; the
// child is killed by an alarm if it hangs.
TEST(SparseDirectSolver, NoRoomForTheBlasBufferIsOutOfMemoryNotAHang)
{
#ifdef VANTO_ADDRESS_SANITIZER
    GTEST_SKIP() << "an address-sanitizer build cannot run under an address-space cap";
#endif
    const SparseMatrix a = gridOperator(20, 4.5, 0.0);
    const SparseMatrix u = gridOperator(20, 4.5, 0.2);
    // The cap applies to a whole process and cannot be tried in the test program itself. The child
    // reports through its exit code, since its assertions would not reach the parent.
    const pid_t child = fork();
    if (child == 0) {
        // An unhandled alarm ends the child by a signal, so a hang shows up below as a child that
        // did not exit normally.
        alarm(60);
        CholeskySolver cholesky;
        LUSolver lu;
        unsigned long pages = 0;
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%lu", &pages) != 1)
                pages = 0;
            std::fclose(statm);
        }
        // The first number in statm is the total mapped size in pages, the same quantity that
        // RLIMIT_AS limits in bytes.
        const rlim_t used = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
        // 64 MiB of headroom leaves room for small allocations but not for the 128 MiB buffer.
        const rlimit cap{used + (rlim_t{64} << 20), RLIM_INFINITY};
        if (pages == 0 || setrlimit(RLIMIT_AS, &cap) != 0)
            _exit(3);
        const bool refused = cholesky.factorize(a) == SparseSolverStatus::OutOfMemory &&
                             lu.factorize(u) == SparseSolverStatus::OutOfMemory;
        // _exit skips exit handlers and the flushing of output buffers inherited from the parent,
        // which would otherwise print twice.
        _exit(refused ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child hung or crashed (signal " << WTERMSIG(status) << ")";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not refused as out of memory, 3: no cap could be set";
}

} // namespace
