/*
 * Builds the compressed column structure of a sparse matrix and answers questions about it. One
 * constructor merges the element blocks and single entries of a builder and records where each
 * block entry sits in the value array; the other adopts the structure of an existing matrix. The
 * later queries rest on outer and inner with ascending rows in each column, which find searches by
 * bisection for the slot table, transposeSlots and structurallySymmetric. createMatrix turns the
 * structure into a zero matrix, and hasSymmetricValues checks a matrix without needing a pattern
 * object.
 */
#include "la/SparsityPattern.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>

#include "platform/Threads.h"

namespace la {

namespace {

// Below these counts per thread, the column passes and the slot search run faster on fewer
// threads (measured with bench_assembly: the symmetry test of the cell's matrix).
constexpr std::size_t columnsPerThread = 2048;
constexpr std::size_t elementsPerThread = 4096;

int columnThreads(int columns) { return platform::threadsFor(static_cast<std::size_t>(columns), columnsPerThread); }
int elementThreads(int elements) { return platform::threadsFor(static_cast<std::size_t>(elements), elementsPerThread); }

// The offsets ascend, so checking the last one covers them all.
std::vector<int> narrowed(const std::vector<std::int64_t>& offsets)
{
    if (!offsets.empty() && offsets.back() > INT_MAX)
        throw std::length_error("SparsityPattern: more than 2^31-1 element indices");
    return {offsets.begin(), offsets.end()};
}

} // namespace

std::uint64_t SparsityPattern::columnDigest(const SparsityPatternBuilder& b)
{
    // FNV-1a over the column lists and the single entries, with their lengths.
    std::uint64_t h = 1469598103934665603ULL;
    auto add = [&h](std::uint64_t v) {
        for (int i = 0; i < 8; ++i, v >>= 8) {
            h ^= v & 0xff;
            h *= 1099511628211ULL;
        }
    };
    for (const std::vector<int>* list : {&b.elementColumns, &b.entryRows, &b.entryColumns}) {
        add(list->size());
        for (const int v : *list)
            add(static_cast<std::uint32_t>(v));
    }
    return h;
}

// Rows and offsets are compared outright; the column lists and single entries, of which only a
// digest is stored, are compared through it.
bool SparsityPattern::builtFrom(const SparsityPatternBuilder& b) const
{
    if (b.n != n || b.rowStart.size() != rowStart.size() || b.columnStart.size() != columnStart.size() ||
        b.elementRows != elementRowIndices)
        return false;
    for (std::size_t e = 0; e < rowStart.size(); ++e)
        if (b.rowStart[e] != rowStart[e] || b.columnStart[e] != columnStart[e])
            return false;
    return columnDigest(b) == columnsDigest;
}

SparsityPattern::SparsityPattern(const SparsityPatternBuilder& b)
    : n(b.n), columnsDigest(columnDigest(b)), rowStart(narrowed(b.rowStart)), columnStart(narrowed(b.columnStart)),
      elementRowIndices(b.elementRows)
{
    const int elements = b.elementCount();

    // Bucket every listed (row, column) by column, then sort and drop duplicates per column.
    std::vector<std::int64_t> bucketStart(static_cast<std::size_t>(n) + 1, 0);
    // Each column gets room for every listing, duplicates included. For n = 3, two elements with
    // rows and columns {0, 1} and {1, 2} give bucketStart {0, 2, 6, 8}.
    for (int e = 0; e < elements; ++e) {
        const std::int64_t rows = rowStart[e + 1] - rowStart[e];
        for (int k = columnStart[e]; k < columnStart[e + 1]; ++k)
            bucketStart[b.elementColumns[k] + 1] += rows;
    }
    for (int c : b.entryColumns)
        ++bucketStart[c + 1];
    for (int c = 0; c < n; ++c)
        bucketStart[c + 1] += bucketStart[c];

    std::vector<int> bucket(static_cast<std::size_t>(bucketStart[n]));
    {
        std::vector<std::int64_t> fill(bucketStart.begin(), bucketStart.end() - 1);
        for (int e = 0; e < elements; ++e)
            for (int k = columnStart[e]; k < columnStart[e + 1]; ++k) {
                std::int64_t& f = fill[b.elementColumns[k]];
                for (int r = rowStart[e]; r < rowStart[e + 1]; ++r)
                    bucket[f++] = b.elementRows[r];
            }
        for (std::size_t k = 0; k < b.entryColumns.size(); ++k)
            bucket[fill[b.entryColumns[k]]++] = b.entryRows[k];
    }

    // Each column works on its own bucket range and its own count, so the threads share no writes.
    // Column 1 of the example shrinks from {0, 1, 1, 2} to {0, 1, 2}, and the prefix sum gives {0,
    // 2, 5, 7}.
    std::vector<std::int64_t> uniqueCount(static_cast<std::size_t>(n) + 1, 0);
#pragma omp parallel for schedule(dynamic, 1024) num_threads(columnThreads(n))
    for (int c = 0; c < n; ++c) {
        auto first = bucket.begin() + bucketStart[c];
        auto last = bucket.begin() + bucketStart[c + 1];
        std::sort(first, last);
        uniqueCount[c + 1] = std::unique(first, last) - first;
    }
    for (int c = 0; c < n; ++c)
        uniqueCount[c + 1] += uniqueCount[c];
    // Tested while the total is still 64 bits wide, before the casts to int below.
    if (uniqueCount[n] > INT_MAX)
        throw std::length_error("SparsityPattern: more than 2^31-1 stored entries");

    outer.resize(static_cast<std::size_t>(n) + 1);
    inner.resize(static_cast<std::size_t>(uniqueCount[n]));
    for (int c = 0; c <= n; ++c)
        outer[c] = static_cast<int>(uniqueCount[c]);
#pragma omp parallel for schedule(dynamic, 1024) num_threads(columnThreads(n))
    for (int c = 0; c < n; ++c)
        std::copy(bucket.begin() + bucketStart[c], bucket.begin() + bucketStart[c] + (outer[c + 1] - outer[c]),
                  inner.begin() + outer[c]);
    bucket = {};

    // Per element, the value position of each entry of its block, column by column.
    {
        std::vector<std::int64_t> start(static_cast<std::size_t>(elements) + 1, 0);
        for (int e = 0; e < elements; ++e)
            start[e + 1] =
                start[e] + std::int64_t{rowStart[e + 1] - rowStart[e]} * (columnStart[e + 1] - columnStart[e]);
        slotStart = narrowed(start);
    }
    slots.resize(static_cast<std::size_t>(slotStart[elements]));
#pragma omp parallel for schedule(static) num_threads(elementThreads(elements))
    // Every pair was put in a bucket above, so find succeeds for each. Both elements of the
    // example get slot 3 for entry (1, 1), so their contributions add up in one value.
    for (int e = 0; e < elements; ++e) {
        int* slot = slots.data() + slotStart[e];
        for (int k = columnStart[e]; k < columnStart[e + 1]; ++k)
            for (int r = rowStart[e]; r < rowStart[e + 1]; ++r)
                *slot++ = find(b.elementRows[r], b.elementColumns[k]);
    }
}

// Adopts the structure without element blocks, hence the offset lists holding a single 0. The rows
// of each column must already ascend, since find bisects them and nothing here sorts.
SparsityPattern::SparsityPattern(const SparseMatrix& a)
    : n(static_cast<int>(a.rows())), rowStart{0}, columnStart{0}, slotStart{0}
{
    if (a.rows() != a.cols() || !a.isCompressed())
        throw std::invalid_argument("SparsityPattern: the matrix must be square and compressed");
    outer.assign(a.outerIndexPtr(), a.outerIndexPtr() + a.cols() + 1);
    inner.assign(a.innerIndexPtr(), a.innerIndexPtr() + a.nonZeros());
}

// Gives for each position k the position of the mirrored entry, or -1 where that is not stored; a
// diagonal entry maps to itself. In the example above, (1, 0) at position 1 maps to (0, 1) at
// position 2.
std::vector<int> SparsityPattern::transposeSlots() const
{
    std::vector<int> transpose(inner.size());
#pragma omp parallel for schedule(dynamic, 1024) num_threads(columnThreads(n))
    for (int c = 0; c < n; ++c)
        for (int k = outer[c]; k < outer[c + 1]; ++k)
            transpose[k] = find(c, inner[k]);
    return transpose;
}

bool SparsityPattern::structurallySymmetric() const
{
    bool symmetric = true;
#pragma omp parallel for schedule(dynamic, 1024) reduction(&& : symmetric) num_threads(columnThreads(n))
    // An OpenMP loop cannot be left early. Each thread has its own copy of symmetric, and once
    // that is false the inner condition skips the entries of its remaining columns.
    for (int c = 0; c < n; ++c)
        for (int k = outer[c]; k < outer[c + 1] && symmetric; ++k)
            symmetric = find(c, inner[k]) >= 0;
    return symmetric;
}

SparseMatrix SparsityPattern::createMatrix() const
{
    // Filled in place: a zero array to copy from would cost the value array's size once more.
    SparseMatrix a(n, n);
    a.resizeNonZeros(nonZeros());
    std::copy(outer.begin(), outer.end(), a.outerIndexPtr());
    std::copy(inner.begin(), inner.end(), a.innerIndexPtr());
    std::fill_n(a.valuePtr(), nonZeros(), 0.0);
    return a;
}

// Compares dimensions and the entry count but no indices, so a matrix with equally many entries in
// other places passes; samePattern tells them apart.
bool SparsityPattern::sameShape(const SparseMatrix& a) const
{
    return a.rows() == n && a.cols() == n && a.isCompressed() && a.nonZeros() == nonZeros();
}

bool SparsityPattern::samePattern(const SparseMatrix& a) const
{
    return sameShape(a) && std::equal(outer.begin(), outer.end(), a.outerIndexPtr()) &&
           std::equal(inner.begin(), inner.end(), a.innerIndexPtr());
}

// The result indexes the value array as well as inner. The column must lie in 0..n-1, while a row
// outside that range just yields -1.
int SparsityPattern::find(int row, int column) const
{
    const auto first = inner.begin() + outer[column];
    const auto last = inner.begin() + outer[column + 1];
    const auto it = std::lower_bound(first, last, row);
    return it != last && *it == row ? static_cast<int>(it - inner.begin()) : -1;
}

bool SparsityPattern::isSymmetric(const SparseMatrix& a, double relTol) const
{
    return sameShape(a) && hasSymmetricValues(a, relTol);
}

bool hasSymmetricValues(const SparseMatrix& a, double relTol)
{
    if (a.rows() != a.cols() || !a.isCompressed())
        return false;
    const int* outer = a.outerIndexPtr();
    const int* inner = a.innerIndexPtr();
    const double* v = a.valuePtr();
    const int n = static_cast<int>(a.cols());
    // One pass in column order: the partners of column c's entries below the diagonal are, in
    // every column r > c, the next entry above the diagonal not yet met, so a cursor per column
    // replaces a search per entry. Entries above the diagonal that a cursor steps over have no
    // partner below and must be 0.
    std::vector<int> next(outer, outer + n);
    // Entry (2, 0) looks for row 0 at the cursor of column 2, and a later entry (2, 1) continues
    // from there for row 1. As c ascends, no cursor ever has to move back.
    for (int c = 0; c < n; ++c)
        for (int k = outer[c]; k < outer[c + 1]; ++k) {
            const int r = inner[k];
            if (r <= c)
                continue;
            const int end = outer[r + 1];
            int p = next[r];
            for (; p < end && inner[p] < c; ++p)
                if (v[p] != 0.0)
                    return false;
            double y = 0.0;
            if (p < end && inner[p] == c)
                y = v[p++];
            next[r] = p;
            const double x = v[k];
            // Negated so that a NaN counts as asymmetric. A missing partner is compared as y = 0:
            // x = 3 then fails for any relTol below 1, while a stored 0 passes.
            if (!(std::abs(x - y) <= relTol * std::max(std::abs(x), std::abs(y))))
                return false;
        }
    // Entries above the diagonal that no cursor has reached are tested here, such as a nonzero (0,
    // 2) when row 2 stores nothing left of its diagonal.
    for (int r = 0; r < n; ++r)
        for (int p = next[r]; p < outer[r + 1] && inner[p] < r; ++p)
            if (v[p] != 0.0)
                return false;
    return true;
}

} // namespace la
