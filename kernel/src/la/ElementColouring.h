#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace la {

class SparsityPattern;

// Colours the element blocks of a pattern so that one colour's tasks touch disjoint rows:
// they may add into the matrix and the right-hand side at once with plain adds, and with
// the colours taken in order every entry is summed in a fixed order, so the assembled
// system is the same bit for bit for any thread count and schedule. A task is what one
// step of the element loop adds (an element's own block and its coupling blocks); sharing
// an entry (i, j) or a right-hand-side row i means sharing row i, so rows decide conflicts.
//
// What is coloured are runs of runLength consecutive tasks, done in order by one thread:
// one colour of single elements is scattered over the whole mesh, so every colour would
// fetch the mesh and the matrix anew; runs keep neighbouring elements on one thread.
// Greedy in ascending run order: the result depends on the pattern and the run length alone.
class ElementColouring {
public:
    ElementColouring() = default;
    // Every element block of the pattern is a task of its own.
    explicit ElementColouring(const SparsityPattern& pattern, int runLength = 1);
    // Task t adds the blocks taskBlocks[taskStart[t] .. taskStart[t + 1]).
    ElementColouring(const SparsityPattern& pattern, std::span<const std::int64_t> taskStart,
                     std::span<const int> taskBlocks, int runLength = 1);

    int taskCount() const { return tasks; }
    int runLength() const { return length; }
    int colourCount() const { return static_cast<int>(colourStart.size()) - 1; }
    // The runs of one colour, ascending; run r is the tasks [runBegin(r), runEnd(r)).
    std::span<const int> runs(int colour) const
    {
        return {ordered.data() + colourStart[colour],
                static_cast<std::size_t>(colourStart[colour + 1] - colourStart[colour])};
    }
    int runBegin(int run) const { return run * length; }
    int runEnd(int run) const { return run * length + length < tasks ? run * length + length : tasks; }
    int colourOf(int task) const { return colourOfRun[task / length]; }

private:
    int tasks = 0;
    int length = 1;
    std::vector<int> colourOfRun;
    std::vector<int> colourStart{0};
    std::vector<int> ordered;
};

} // namespace la
