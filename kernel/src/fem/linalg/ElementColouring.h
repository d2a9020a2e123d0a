#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace fem {

class SparsityPattern;

// Colours the element blocks of a pattern so that one colour's tasks touch disjoint rows:
// they may add into the matrix and the right-hand side at once with plain adds, and with
// the colours taken in order every entry is summed in a fixed order, so the assembled
// system is the same bit for bit for any thread count and schedule. A task is what one
// step of the element loop adds (an element's own block and its coupling blocks); sharing
// an entry (i, j) or a right-hand-side row i means sharing row i, so rows decide conflicts.
// Greedy in ascending task order: the result depends on the pattern alone.
class ElementColouring {
public:
    ElementColouring() = default;
    // Every element block of the pattern is a task of its own.
    explicit ElementColouring(const SparsityPattern& pattern);
    // Task t adds the blocks taskBlocks[taskStart[t] .. taskStart[t + 1]).
    ElementColouring(const SparsityPattern& pattern, std::span<const std::int64_t> taskStart,
                     std::span<const int> taskBlocks);

    int taskCount() const { return static_cast<int>(colourOfTask.size()); }
    int colourCount() const { return static_cast<int>(colourStart.size()) - 1; }
    // The tasks of one colour, ascending.
    std::span<const int> tasks(int colour) const {
        return {ordered.data() + colourStart[colour],
                static_cast<std::size_t>(colourStart[colour + 1] - colourStart[colour])};
    }
    int colourOf(int task) const { return colourOfTask[task]; }

private:
    std::vector<int> colourOfTask;
    std::vector<int> colourStart{0};
    std::vector<int> ordered;
};

} // namespace fem
