/*
 * Works out which value positions of a sparse matrix belong to constrained unknowns, then
 * overwrites those positions directly. The constructor validates the unknowns and sorts the
 * positions into diagonal, row and column lists; apply and applyToVector only walk the stored
 * lists. The positions index the value array, so a matrix given to apply must have the pattern the
 * lists were built from.
 */
#include "la/ConstraintEntries.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace la {

ConstraintEntries::ConstraintEntries(const SparsityPattern& pattern, std::span<const int> constrained)
    : unknowns(constrained.begin(), constrained.end())
{
    const int n = pattern.size();
    std::sort(unknowns.begin(), unknowns.end());
    unknowns.erase(std::unique(unknowns.begin(), unknowns.end()), unknowns.end());
    std::vector<char> marked(static_cast<std::size_t>(n), 0);
    for (int k : unknowns) {
        if (k < 0 || k >= n)
            throw std::out_of_range("ConstraintEntries: unknown " + std::to_string(k) + " outside 0.." +
                                    std::to_string(n - 1));
        const int slot = pattern.find(k, k);
        if (slot < 0)
            throw std::invalid_argument("ConstraintEntries: unknown " + std::to_string(k) + " has no stored diagonal");
        marked[k] = 1;
        diagonalSlots.push_back(slot);
    }
    const auto& outer = pattern.outerIndex();
    const auto& inner = pattern.innerIndex();
    for (int c = 0; c < n; ++c)
        for (int k = outer[c]; k < outer[c + 1]; ++k) {
            const int r = inner[k];
            if (r == c)
                continue;
            // An entry whose row and column are both constrained goes to rowSlots alone, so no
            // position is listed twice. With only unknown 1 constrained, (1, 0) is a row slot and
            // (0, 1) a column slot.
            if (marked[r])
                rowSlots.push_back(k);
            else if (marked[c])
                columnSlots.push_back(k);
        }
}

void ConstraintEntries::apply(SparseMatrix& a, Clear clear, std::optional<double> diagonal) const
{
    double* v = a.valuePtr();
    for (int k : rowSlots)
        v[k] = 0.0;
    if (clear == Clear::RowsAndColumns)
        for (int k : columnSlots)
            v[k] = 0.0;
    if (diagonal)
        for (int k : diagonalSlots)
            v[k] = *diagonal;
}

void ConstraintEntries::applyToVector(Eigen::VectorXd& b, double value) const
{
    for (int k : unknowns)
        b[k] = value;
}

} // namespace la
