/*
 * Tests the assembly of sparse matrices on a fixed pattern. A builder collects element blocks and
 * single entries, the pattern turns them into sorted storage with a slot for each block entry, and
 * matrices created from it are filled through those slots. On top of this, a colouring groups
 * elements or tasks so that threads can add without locks, and constraint entries clear rows and
 * columns without altering the pattern. The expected results come from triplet sums, dense copies
 * or a single-threaded run.
 */
#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include <Eigen/Dense>

#include "la/ConstraintEntries.h"
#include "la/ElementColouring.h"
#include "la/SparsityPattern.h"

namespace {

using la::ConstraintEntries;
using la::SparsityPattern;
using la::SparsityPatternBuilder;
using Matrix = la::SparseMatrix;

// Triangles of an nx × ny node grid, two per cell.
std::vector<std::array<int, 3>> gridTriangles(int nx, int ny)
{
    // A grid has 2 (nx - 1)(ny - 1) triangles, for instance 2 · 8 · 6 = 96 for 9 × 7 nodes. Both
    // triangles of a cell share the diagonal from a to d, so neighbours meet in whole edges.
    std::vector<std::array<int, 3>> t;
    for (int j = 0; j + 1 < ny; ++j)
        for (int i = 0; i + 1 < nx; ++i) {
            const int a = j * nx + i, b = a + 1, c = a + nx, d = c + 1;
            t.push_back({a, b, d});
            t.push_back({a, d, c});
        }
    return t;
}

// A deterministic, unsymmetric local block per element.
Eigen::Matrix3d localMatrix(int e)
{
    // The different factors of i and j make the block unsymmetric, so swapped rows and columns
    // would show in the sums, and the dependence on e tells elements apart.
    Eigen::Matrix3d m;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            m(i, j) = 1.0 + 0.1 * e + 0.37 * i - 0.21 * j + (i == j ? 4.0 : 0.0);
    return m;
}

TEST(SparsityPattern, MergesElementsCouplingBlocksAndEntriesIntoOneSortedPattern)
{
    SparsityPatternBuilder b(6);
    const int own0[] = {0, 1, 2};
    const int own1[] = {2, 1, 0}; // the same element listed in another order: no new entries
    const int rows[] = {0, 1};
    const int cols[] = {3, 4};
    // Blocks are numbered in the order they are added, and this number is the handle for their
    // slots later. Single entries take no number, so elementCount() stays 3 after addEntry.
    EXPECT_EQ(b.addElement(own0), 0);
    EXPECT_EQ(b.addElement(own1), 1);
    EXPECT_EQ(b.addElement(rows, cols), 2);
    b.addEntry(5, 5);
    const SparsityPattern p(b);

    EXPECT_EQ(p.size(), 6);
    // The first element stores 9 entries and the second adds none, the coupling block brings 2 · 2
    // = 4 and the single entry 1.
    EXPECT_EQ(p.nonZeros(), 9 + 4 + 1);
    EXPECT_EQ(p.elementCount(), 3);
    EXPECT_FALSE(p.structurallySymmetric());
    EXPECT_EQ(p.find(1, 4), p.elementSlots(2)[3]); // column-major local block: (1, 1) -> (row 1, col 4)
    EXPECT_EQ(p.find(4, 1), -1);
    // -1 marks an absent entry, both for find and for the slot of a transpose partner. The
    // coupling block has no mirror image, so (1, 4) has no partner, while (2, 0) and (0, 2) point
    // at one another.
    EXPECT_EQ(p.transposeSlots()[p.find(1, 4)], -1);
    EXPECT_EQ(p.transposeSlots()[p.find(2, 0)], p.find(0, 2));

    const Matrix a = p.createMatrix();
    EXPECT_TRUE(a.isCompressed());
    EXPECT_TRUE(p.samePattern(a));
    for (int c = 0; c < a.outerSize(); ++c)
        for (int k = a.outerIndexPtr()[c] + 1; k < a.outerIndexPtr()[c + 1]; ++k)
            EXPECT_LT(a.innerIndexPtr()[k - 1], a.innerIndexPtr()[k]);
}

TEST(SparsityPattern, RefusesIndicesOutsideTheSystem)
{
    SparsityPatternBuilder b(3);
    // Valid indices of a system of size 3 are 0 to 2, so 3 is the first one beyond it.
    const int bad[] = {0, 3};
    EXPECT_THROW(b.addElement(bad), std::out_of_range);
    EXPECT_THROW(b.addEntry(-1, 0), std::out_of_range);
}

TEST(ElementColouring, ColoursEveryTaskOnceAndNoColourWritesAnEntryOrRowTwice)
{
    // Two sheets of one grid; task t adds triangle t of the first sheet, the coupling block of its
    // nodes to the second sheet and triangle 37·t mod T of the second sheet (a scrambled order),
    // so conflicts arise through every block of a task, not only its first.
    const int nx = 9, ny = 7, n = nx * ny;
    const auto tris = gridTriangles(nx, ny);
    const int count = static_cast<int>(tris.size());
    SparsityPatternBuilder b(2 * n);
    // Offsets with one element more than there are tasks: the blocks of task t are
    // taskBlocks[taskStart[t]] up to, but not including, those of taskStart[t + 1]. The leading 0
    // opens the first range, and the loop appends the end of each task.
    std::vector<std::int64_t> taskStart{0};
    std::vector<int> taskBlocks;
    for (int t = 0; t < count; ++t) {
        const auto& own = tris[t];
        // There are 96 triangles and 37 has no common factor with 96, so the scrambled order
        // visits each triangle of the second sheet exactly once.
        std::array<int, 3> other = tris[37 * t % count], shifted = own;
        for (int& i : other)
            i += n;
        for (int& i : shifted)
            i += n;
        taskBlocks.push_back(b.addElement(own));
        taskBlocks.push_back(b.addElement(own, shifted));
        taskBlocks.push_back(b.addElement(other));
        taskStart.push_back(static_cast<std::int64_t>(taskBlocks.size()));
    }
    const SparsityPattern p(b);

    // Runs of one colour are done at once, the tasks within a run in order by one thread.
    for (const int runLength : {1, 4}) {
        const la::ElementColouring colouring(p, taskStart, taskBlocks, runLength);
        ASSERT_EQ(colouring.taskCount(), count);
        std::vector<int> seen(count, 0);
        for (int c = 0; c < colouring.colourCount(); ++c) {
            const auto runs = colouring.runs(c);
            EXPECT_FALSE(runs.empty());
            EXPECT_TRUE(std::is_sorted(runs.begin(), runs.end()));
            // Fresh for each colour, because different colours may write the same place one after
            // the other. The run is recorded and not the task, since tasks of one run are done by
            // one thread and may share entries.
            std::vector<int> entryWriter(p.nonZeros(), -1), rowWriter(2 * n, -1);
            for (const int run : runs) {
                EXPECT_LE(colouring.runEnd(run) - colouring.runBegin(run), runLength);
                for (int t = colouring.runBegin(run); t < colouring.runEnd(run); ++t) {
                    ++seen[t];
                    EXPECT_EQ(colouring.colourOf(t), c);
                    for (std::int64_t k = taskStart[t]; k < taskStart[t + 1]; ++k) {
                        for (const int slot : p.elementSlots(taskBlocks[k])) {
                            EXPECT_TRUE(entryWriter[slot] < 0 || entryWriter[slot] == run) << "colour " << c;
                            entryWriter[slot] = run;
                        }
                        // Rows are checked apart from matrix entries, as two blocks can write
                        // different columns of one row and would still collide in the right-hand
                        // side.
                        for (const int row : p.elementRows(taskBlocks[k])) {
                            EXPECT_TRUE(rowWriter[row] < 0 || rowWriter[row] == run) << "colour " << c;
                            rowWriter[row] = run;
                        }
                    }
                }
            }
        }
        // Counting the tasks seen exactly once catches omitted and repeated ones alike.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), count) << runLength;
        // Greedy on a triangle grid: far fewer colours than runs, and the same ones every time.
        EXPECT_LE(colouring.colourCount(), 24);
        const la::ElementColouring again(p, taskStart, taskBlocks, runLength);
        for (int t = 0; t < count; ++t)
            EXPECT_EQ(again.colourOf(t), colouring.colourOf(t));
    }

    // The offsets promise two blocks. With one block supplied the lists disagree; with both
    // supplied the second index is one past the last element.
    const std::int64_t badStart[] = {0, 2};
    const int outside[] = {0, p.elementCount()};
    EXPECT_THROW(la::ElementColouring(p, badStart, std::span<const int>(outside, 1)), std::invalid_argument);
    EXPECT_THROW(la::ElementColouring(p, badStart, outside), std::out_of_range);
    EXPECT_THROW(la::ElementColouring(p, taskStart, taskBlocks, 0), std::invalid_argument);
}

TEST(ElementColouring, ColouredParallelAddsAreBitIdenticalForAnyThreadCount)
{
    const int nx = 40, ny = 30;
    const auto tris = gridTriangles(nx, ny);
    SparsityPatternBuilder b(nx * ny);
    for (const auto& t : tris)
        b.addElement(t);
    const SparsityPattern p(b);
    // Without task lists each element is a task of its own; up to 5 of them form a run.
    const la::ElementColouring colouring(p, 5);
    ASSERT_EQ(colouring.taskCount(), static_cast<int>(tris.size()));

    std::vector<Eigen::Triplet<double>> triplets;
    Eigen::VectorXd expectedRhs = Eigen::VectorXd::Zero(nx * ny);
    for (int e = 0; e < static_cast<int>(tris.size()); ++e) {
        const Eigen::Matrix3d m = localMatrix(e);
        for (int j = 0; j < 3; ++j) {
            // The same terms as the vector handed to addElementVector below, written out per node:
            // 0.1 e + 0.01 j.
            expectedRhs[tris[e][j]] += 0.1 * e + 0.01 * j;
            for (int i = 0; i < 3; ++i)
                triplets.emplace_back(tris[e][i], tris[e][j], m(i, j));
        }
    }
    Matrix expected(nx * ny, nx * ny);
    expected.setFromTriplets(triplets.begin(), triplets.end());

    auto assemble = [&](int threads) {
        Matrix a = p.createMatrix();
        Eigen::VectorXd rhs = Eigen::VectorXd::Zero(nx * ny);
#pragma omp parallel num_threads(threads)
        // All threads walk through the colours and share the runs of each one. The implicit
        // barrier at the end of the inner loop must stay: without it a thread could begin the next
        // colour while another still writes entries of this one.
        for (int c = 0; c < colouring.colourCount(); ++c) {
            const auto runs = colouring.runs(c);
#pragma omp for schedule(dynamic, 1)
            for (std::size_t k = 0; k < runs.size(); ++k)
                for (int e = colouring.runBegin(runs[k]); e < colouring.runEnd(runs[k]); ++e) {
                    p.addElementMatrix(a, e, localMatrix(e));
                    p.addElementVector(rhs, e, Eigen::Vector3d(0.1 * e, 0.1 * e + 0.01, 0.1 * e + 0.02));
                }
        }
        return std::make_pair(a, rhs);
    };
    const auto [a1, rhs1] = assemble(1);
    EXPECT_TRUE(p.samePattern(a1));
    // The triplets are summed in another order than the coloured elements, so rounding may differ
    // and a tolerance is needed here.
    EXPECT_LE((a1 - expected).norm(), 1e-12 * expected.norm());
    EXPECT_LE((rhs1 - expectedRhs).norm(), 1e-12 * expectedRhs.norm());
    for (int threads : {2, 8, 8}) {
        const auto [a, rhs] = assemble(threads);
        // Comparing bytes admits no rounding difference at all. Eight threads are tried twice
        // because dynamic scheduling can hand out the runs differently each time.
        EXPECT_EQ(std::memcmp(a.valuePtr(), a1.valuePtr(), a1.nonZeros() * sizeof(double)), 0) << threads;
        EXPECT_EQ(std::memcmp(rhs.data(), rhs1.data(), rhs1.size() * sizeof(double)), 0) << threads;
    }
}

TEST(SparsityPattern, SymmetryTestSeesOneEntryOffAndAnUnpartneredEntry)
{
    const auto tris = gridTriangles(5, 4);
    SparsityPatternBuilder b(20);
    for (const auto& t : tris)
        b.addElement(t);
    const SparsityPattern p(b);
    EXPECT_TRUE(p.structurallySymmetric());

    Matrix a = p.createMatrix();
    for (int e = 0; e < static_cast<int>(tris.size()); ++e) {
        const Eigen::Matrix3d m = localMatrix(e);
        // Adding the transpose makes every local block symmetric, and hence their sum. eval()
        // turns the expression into a plain matrix for the call.
        p.addElementMatrix(a, e, (m + m.transpose()).eval());
    }
    EXPECT_TRUE(p.isSymmetric(a));
    // Nodes 6 and 7 are neighbours in a grid row, so the entry is stored, and its partner (7, 6)
    // keeps the old value.
    a.valuePtr()[p.find(6, 7)] += 1e-6;
    EXPECT_FALSE(p.isSymmetric(a));

    // A coupling block without its mirror: symmetric only while its values are 0.
    SparsityPatternBuilder c(4);
    const int rows[] = {0, 1}, cols[] = {2, 3};
    c.addElement(rows, cols);
    for (int k = 0; k < 4; ++k)
        c.addEntry(k, k);
    const SparsityPattern q(c);
    EXPECT_FALSE(q.structurallySymmetric());
    Matrix m = q.createMatrix();
    EXPECT_TRUE(q.isSymmetric(m));
    // An entry without a partner is compared with 0, and no absolute threshold excuses it: even
    // 1e-300 makes the matrix unsymmetric.
    m.valuePtr()[q.find(1, 3)] = 1e-300;
    EXPECT_FALSE(q.isSymmetric(m));
}

// Against the dense transpose on random patterns: partners missing on either side, zero and
// nonzero values without a partner, one pair off by rounding or by more.
TEST(SparsityPattern, SymmetryTestAgreesWithTheDenseTransposeOnRandomMatrices)
{
    unsigned seed = 12345;
    // A linear congruential generator on wrapping unsigned arithmetic that returns 15 of the upper
    // bits. The fixed seed gives the same matrices in each run.
    const auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
    int symmetricSeen = 0, unsymmetricSeen = 0;
    for (int trial = 0; trial < 400; ++trial) {
        const int n = 1 + static_cast<int>(next() % 9);
        Eigen::MatrixXd d = Eigen::MatrixXd::Zero(n, n);
        std::vector<Eigen::Triplet<double>> entries;
        for (int i = 0; i < n; ++i)
            for (int j = i; j < n; ++j) {
                // Selects what happens to the pair (i, j) and (j, i): 0 stores neither, 2 omits
                // the lower entry, 3 omits the upper one, 4 may shift one value slightly, and 5
                // may store a zero below the diagonal.
                const unsigned kind = next() % 6;
                if (kind == 0)
                    continue;
                const double x = 1.0 + next() % 7;
                double y = x;
                // The relative shift 1e-14 is inside the tolerance of 1e-12 and must pass as
                // symmetric; 1e-9 is outside and must not.
                if (kind == 4 && next() % 4 == 0)
                    y = x * (1 + (next() % 2 ? 1e-14 : 1e-9));
                // The diagonal is stored through the upper branch alone. Storing it twice would
                // let setFromTriplets add both values, and the matrix would no longer match d.
                const bool lowerStored = kind != 2 && i != j, upperStored = kind != 3;
                const double lowerValue = kind == 5 && next() % 3 == 0 ? 0.0 : y;
                if (lowerStored)
                    entries.emplace_back(j, i, lowerValue), d(j, i) = lowerValue;
                if (upperStored)
                    entries.emplace_back(i, j, next() % 8 == 0 && kind != 4 ? 0.0 : x), d(i, j) = entries.back().value();
            }
        Matrix a(n, n);
        a.setFromTriplets(entries.begin(), entries.end());
        a.makeCompressed();
        // Entries that are not stored remain 0 in d, so a missing partner is treated like a stored
        // zero. The tolerance is relative to the larger of the two values.
        bool expected = true;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                expected = expected &&
                           std::abs(d(i, j) - d(j, i)) <= 1e-12 * std::max(std::abs(d(i, j)), std::abs(d(j, i)));
        EXPECT_EQ(la::hasSymmetricValues(a), expected) << "trial " << trial << "\n" << d;
        (expected ? symmetricSeen : unsymmetricSeen)++;
    }
    // Both outcomes have to occur often enough; otherwise a function with a constant answer could
    // pass nearly all trials.
    EXPECT_GT(symmetricSeen, 20);
    EXPECT_GT(unsymmetricSeen, 20);
}

TEST(ConstraintEntries, ClearsRowsOrRowsAndColumnsAndKeepsThePattern)
{
    const int nx = 4, ny = 3;
    const auto tris = gridTriangles(nx, ny);
    SparsityPatternBuilder b(nx * ny);
    for (const auto& t : tris)
        b.addElement(t);
    const SparsityPattern p(b);
    Matrix assembled = p.createMatrix();
    for (int e = 0; e < static_cast<int>(tris.size()); ++e)
        p.addElementMatrix(assembled, e, localMatrix(e));

    // Unknown 0 is listed twice; the constraints keep it once.
    const int fixed[] = {0, 5, 0};
    const ConstraintEntries constraints(p, fixed);
    EXPECT_EQ(constraints.constrained(), (std::vector<int>{0, 5}));
    auto isFixed = [](Eigen::Index k) { return k == 0 || k == 5; };

    for (auto clear : {ConstraintEntries::Clear::Rows, ConstraintEntries::Clear::RowsAndColumns}) {
        // Works on a copy, so that both modes start from the same assembled values.
        Matrix a = assembled;
        constraints.apply(a, clear);
        EXPECT_TRUE(p.samePattern(a));
        for (int c = 0; c < a.outerSize(); ++c)
            for (Matrix::InnerIterator it(a, c); it; ++it) {
                const double before = assembled.coeff(it.row(), it.col());
                // The diagonal is exempt in both modes and keeps its assembled value when apply is
                // given no third argument. Column entries of a fixed unknown are cleared only in
                // the second mode.
                const bool cleared =
                    it.row() != it.col() &&
                    (isFixed(it.row()) || (clear == ConstraintEntries::Clear::RowsAndColumns && isFixed(it.col())));
                EXPECT_EQ(it.value(), cleared ? 0.0 : before) << it.row() << "," << it.col();
            }
    }
    Matrix a = assembled;
    // The third argument replaces the diagonal of the constrained unknowns.
    constraints.apply(a, ConstraintEntries::Clear::RowsAndColumns, 1.0);
    EXPECT_EQ(a.coeff(5, 5), 1.0);
    Eigen::VectorXd rhs = Eigen::VectorXd::Ones(nx * ny);
    constraints.applyToVector(rhs);
    // Twelve ones with the entries 0 and 5 set to zero leave 10; the duplicate in the list changes
    // nothing.
    EXPECT_EQ(rhs.sum(), nx * ny - 2);
}

TEST(ConstraintEntries, RefusesAnUnknownWithoutStoredDiagonal)
{
    SparsityPatternBuilder b(3);
    const int rows[] = {0};
    const int cols[] = {1};
    b.addElement(rows, cols);
    b.addEntry(2, 2);
    const SparsityPattern p(b);
    // Unknown 1 occurs only as the column of entry (0, 1), so (1, 1) is not stored. A constraint
    // needs that diagonal, and adding it would change the pattern, so the constructor refuses.
    const int fixed[] = {1};
    EXPECT_THROW(ConstraintEntries(p, fixed), std::invalid_argument);
}

} // namespace
