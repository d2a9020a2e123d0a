/*
 * Collects index lists in flat arrays: each element's rows and columns go to the end of shared
 * lists, and an offset array records where each element stops. Indices are range checked before
 * anything is stored, so a rejected index leaves the lists as they were. Duplicates are kept.
 */
#include "la/SparsityPatternBuilder.h"

#include <stdexcept>
#include <string>

namespace la {

SparsityPatternBuilder::SparsityPatternBuilder(int size) : n(size)
{
    if (size < 0)
        throw std::invalid_argument("SparsityPatternBuilder: negative size " + std::to_string(size));
}

void SparsityPatternBuilder::check(std::span<const int> indices) const
{
    for (int i : indices)
        if (i < 0 || i >= n)
            throw std::out_of_range("SparsityPatternBuilder: index " + std::to_string(i) + " outside 0.." +
                                    std::to_string(n - 1));
}

int SparsityPatternBuilder::addElement(std::span<const int> indices) { return addElement(indices, indices); }

int SparsityPatternBuilder::addElement(std::span<const int> rows, std::span<const int> columns)
{
    check(rows);
    check(columns);
    // Element e owns the range from rowStart[e] up to, but not including, rowStart[e + 1]. Adding
    // 3 rows and then 4 gives rowStart {0, 3, 7}, and the second call returns 1.
    elementRows.insert(elementRows.end(), rows.begin(), rows.end());
    elementColumns.insert(elementColumns.end(), columns.begin(), columns.end());
    rowStart.push_back(static_cast<std::int64_t>(elementRows.size()));
    columnStart.push_back(static_cast<std::int64_t>(elementColumns.size()));
    return elementCount() - 1;
}

void SparsityPatternBuilder::addEntry(int row, int column)
{
    const int pair[2] = {row, column};
    check(pair);
    entryRows.push_back(row);
    entryColumns.push_back(column);
}

void SparsityPatternBuilder::reserve(std::size_t elements, std::size_t indicesPerElement)
{
    // One more than the elements, for the leading 0.
    rowStart.reserve(elements + 1);
    columnStart.reserve(elements + 1);
    elementRows.reserve(elements * indicesPerElement);
    elementColumns.reserve(elements * indicesPerElement);
}

} // namespace la
