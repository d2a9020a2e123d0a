#pragma once

#include <optional>
#include <span>
#include <vector>

#include <Eigen/Core>

#include "la/SparsityPattern.h"

namespace la {

// The stored entries in the rows and columns of a set of constrained unknowns, found once
// per pattern in O(nnz), so that imposing the constraints at every assembly only touches
// those entries. Values become zero; the entries stay stored.
class ConstraintEntries {
public:
    enum class Clear { Rows, RowsAndColumns };

    // Duplicate indices are allowed. Every constrained unknown must have a stored diagonal.
    ConstraintEntries(const SparsityPattern& pattern, std::span<const int> constrained);

    // Zeroes the off-diagonal entries of the constrained rows (and columns); the diagonal
    // keeps its value, or takes the one given.
    void apply(SparseMatrix& a, Clear clear, std::optional<double> diagonal = std::nullopt) const;
    // Sets the constrained entries of a right-hand side to the given value.
    void applyToVector(Eigen::VectorXd& b, double value = 0.0) const;

    const std::vector<int>& constrained() const { return unknowns; }

private:
    std::vector<int> unknowns;
    std::vector<int> diagonalSlots;
    std::vector<int> rowSlots;
    std::vector<int> columnSlots;
};

} // namespace la
