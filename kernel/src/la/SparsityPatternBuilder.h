#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace la {

// Collects the connectivity of one discretisation: per element, the global rows and
// columns it couples (a square block for an element's own unknowns, a rectangular one
// for coupling blocks such as node-to-node terms between the two electrode sheets), and
// single entries. Element indices are given in order of addition, starting at 0.
class SparsityPatternBuilder {
public:
    explicit SparsityPatternBuilder(int size);

    // Square block: every pair of the given indices is stored. Returns the element index.
    int addElement(std::span<const int> indices);
    // Rectangular block rows × columns. Returns the element index.
    int addElement(std::span<const int> rows, std::span<const int> columns);
    // One stored entry outside any element (for instance a diagonal that no element touches).
    void addEntry(int row, int column);
    void reserve(std::size_t elements, std::size_t indicesPerElement);

    int size() const { return n; }
    int elementCount() const { return static_cast<int>(rowStart.size()) - 1; }

private:
    friend class SparsityPattern;
    void check(std::span<const int> indices) const;

    int n;
    std::vector<std::int64_t> rowStart{0};
    std::vector<std::int64_t> columnStart{0};
    std::vector<int> elementRows;
    std::vector<int> elementColumns;
    std::vector<int> entryRows;
    std::vector<int> entryColumns;
};

} // namespace la
