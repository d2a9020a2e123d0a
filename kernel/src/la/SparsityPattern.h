#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <Eigen/Core>
#include <Eigen/SparseCore>

#include "la/SparseMatrix.h"
#include "la/SparsityPatternBuilder.h"

namespace la {

// The compressed column pattern of one discretisation's system matrix, built once from
// its connectivity. For every element it keeps the position in the value array of each
// entry of its local block, so adding an element matrix needs no search. Entries stay
// stored when their values become zero: constraints never change the pattern, and the
// symbolic analysis of a factorisation stays valid for the pattern's lifetime.
class SparsityPattern {
public:
    explicit SparsityPattern(const SparsityPatternBuilder& builder);
    // The pattern of an existing compressed matrix with sorted columns, without elements.
    explicit SparsityPattern(const SparseMatrix& a);

    int size() const { return n; }
    int nonZeros() const { return static_cast<int>(inner.size()); }
    const std::vector<int>& outerIndex() const { return outer; }
    const std::vector<int>& innerIndex() const { return inner; }

    // A compressed matrix with this pattern and all values zero.
    SparseMatrix createMatrix() const;
    // Cheap check (size, count, compression) that a matrix was made from this pattern.
    bool sameShape(const SparseMatrix& a) const;
    // Full check of every index.
    bool samePattern(const SparseMatrix& a) const;
    // Whether `builder` lists what this pattern was built from: its rows exactly, its columns and
    // single entries by a 64-bit digest (kept instead of a copy of them).
    bool builtFrom(const SparsityPatternBuilder& builder) const;

    // Position of entry (row, column) in the value array, -1 when it is not stored.
    int find(int row, int column) const;

    int elementCount() const { return static_cast<int>(slotStart.size()) - 1; }
    int elementRowCount(int element) const { return rowStart[element + 1] - rowStart[element]; }
    int elementColumnCount(int element) const { return columnStart[element + 1] - columnStart[element]; }
    std::span<const int> elementRows(int element) const
    {
        return {elementRowIndices.data() + rowStart[element], static_cast<std::size_t>(elementRowCount(element))};
    }
    // Value positions of the element's block, column by column of the local block.
    std::span<const int> elementSlots(int element) const
    {
        return {slots.data() + slotStart[element],
                static_cast<std::size_t>(slotStart[element + 1] - slotStart[element])};
    }

    // Adds the element's local block (rows × columns as given to the builder) into a.
    // Plain adds: threads adding at once must work on elements of one colour of an
    // ElementColouring, which also fixes the order of every sum.
    template <class Derived>
    void addElementMatrix(SparseMatrix& a, int element, const Eigen::MatrixBase<Derived>& local) const;
    // Adds the element's local vector into b at the element's rows; plain adds likewise.
    template <class Derived>
    void addElementVector(Eigen::VectorXd& b, int element, const Eigen::MatrixBase<Derived>& local) const;

    // For every stored entry (i, j), the position of (j, i), or -1 when that is not stored.
    // Computed on each call: a stored map would cost an index per entry for the whole run.
    std::vector<int> transposeSlots() const;
    bool structurallySymmetric() const;
    // A (made from this pattern) equals its transpose; see hasSymmetricValues.
    bool isSymmetric(const SparseMatrix& a, double relTol = 1e-12) const;

private:
    static std::uint64_t columnDigest(const SparsityPatternBuilder& builder);

    int n;
    std::uint64_t columnsDigest = 0;
    std::vector<int> outer;
    std::vector<int> inner;
    // Offsets into the element arrays; int like the matrix indices, checked on construction.
    std::vector<int> rowStart;
    std::vector<int> columnStart;
    std::vector<int> elementRowIndices;
    std::vector<int> slotStart;
    std::vector<int> slots;
};

// A compressed matrix with sorted columns equals its transpose entry by entry within relTol ×
// the larger magnitude of the pair (sums taken in a different order on either side of the
// diagonal differ by rounding); an entry whose partner is not stored must be 0. One pass over the
// entries with a cursor per column (an int per column, freed on return), no search.
bool hasSymmetricValues(const SparseMatrix& a, double relTol = 1e-12);

template <class Derived>
void SparsityPattern::addElementMatrix(SparseMatrix& a, int element, const Eigen::MatrixBase<Derived>& local) const
{
    const int rows = elementRowCount(element);
    const int columns = elementColumnCount(element);
    eigen_assert(local.rows() == rows && local.cols() == columns);
    const int* slot = slots.data() + slotStart[element];
    double* values = a.valuePtr();
    for (int j = 0; j < columns; ++j)
        for (int i = 0; i < rows; ++i)
            values[*slot++] += local.derived().coeff(i, j);
}

template <class Derived>
void SparsityPattern::addElementVector(Eigen::VectorXd& b, int element, const Eigen::MatrixBase<Derived>& local) const
{
    const auto rows = elementRows(element);
    eigen_assert(local.size() == static_cast<Eigen::Index>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i)
        b[rows[i]] += local.derived().coeff(static_cast<Eigen::Index>(i));
}

} // namespace la
