/*
 * Assigns colours to runs of tasks by looking at the matrix rows they add into. The main
 * constructor gathers the distinct rows of each run, inverts that into the runs touching each row,
 * colours the runs one after another, and finally groups them by colour for iteration. Both
 * regroupings are counting sorts: count, prefix sum, then fill through a moving copy of the
 * offsets. The shorter constructor delegates to it with one block per task.
 */
#include "la/ElementColouring.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

#include "la/SparsityPattern.h"

namespace la {

namespace {

std::vector<std::int64_t> identityStart(int count)
{
    std::vector<std::int64_t> start(static_cast<std::size_t>(count) + 1);
    std::iota(start.begin(), start.end(), std::int64_t{0});
    return start;
}

std::vector<int> identityBlocks(int count)
{
    std::vector<int> blocks(static_cast<std::size_t>(count));
    std::iota(blocks.begin(), blocks.end(), 0);
    return blocks;
}

} // namespace

ElementColouring::ElementColouring(const SparsityPattern& pattern, int runLength)
    : ElementColouring(pattern, identityStart(pattern.elementCount()), identityBlocks(pattern.elementCount()),
                       runLength)
{
}

ElementColouring::ElementColouring(const SparsityPattern& pattern, std::span<const std::int64_t> taskStart,
                                   std::span<const int> taskBlocks, int runLength)
    : tasks(static_cast<int>(taskStart.size()) - 1), length(runLength)
{
    if (taskStart.empty() || taskStart.front() != 0 || taskStart.back() != static_cast<std::int64_t>(taskBlocks.size()))
        throw std::invalid_argument("ElementColouring: task offsets do not match the block list");
    // Has to come before the number of runs is computed, which divides by length.
    if (runLength < 1)
        throw std::invalid_argument("ElementColouring: the run length must be positive");
    for (const int b : taskBlocks)
        if (b < 0 || b >= pattern.elementCount())
            throw std::out_of_range("ElementColouring: block outside the pattern");

    // The distinct rows of every run.
    const int units = (tasks + length - 1) / length;
    std::vector<std::int64_t> rowStart(static_cast<std::size_t>(units) + 1, 0);
    std::vector<int> rows;
    std::vector<int> scratch;
    // The number of runs is rounded up: 10 tasks with length 4 make 3 runs, the last holding tasks
    // 8 and 9.
    for (int t = 0; t < units; ++t) {
        scratch.clear();
        for (std::int64_t k = taskStart[runBegin(t)]; k < taskStart[runEnd(t)]; ++k) {
            const auto r = pattern.elementRows(taskBlocks[k]);
            scratch.insert(scratch.end(), r.begin(), r.end());
        }
        std::sort(scratch.begin(), scratch.end());
        scratch.erase(std::unique(scratch.begin(), scratch.end()), scratch.end());
        rows.insert(rows.end(), scratch.begin(), scratch.end());
        rowStart[t + 1] = static_cast<std::int64_t>(rows.size());
    }

    // Per row, the runs that touch it, ascending.
    const int n = pattern.size();
    std::vector<std::int64_t> touchStart(static_cast<std::size_t>(n) + 1, 0);
    // Counts go one place up, so the prefix sum below turns touchStart[r] into the start of row r.
    for (const int r : rows)
        ++touchStart[r + 1];
    for (int r = 0; r < n; ++r)
        touchStart[r + 1] += touchStart[r];
    std::vector<int> touching(rows.size());
    {
        std::vector<std::int64_t> fill(touchStart.begin(), touchStart.end() - 1);
        // Visiting the runs in ascending order leaves each row's list ascending, which the early
        // stop in the colouring loop relies on.
        for (int t = 0; t < units; ++t)
            for (std::int64_t k = rowStart[t]; k < rowStart[t + 1]; ++k)
                touching[fill[rows[k]]++] = t;
    }

    // Each run takes the lowest colour that no earlier run sharing a row has.
    colourOfRun.assign(static_cast<std::size_t>(units), -1);
    std::vector<int> takenBy; // per colour, the last run that found it taken
    int colours = 0;
    for (int t = 0; t < units; ++t) {
        for (std::int64_t k = rowStart[t]; k < rowStart[t + 1]; ++k) {
            const int r = rows[k];
            // The runs before t already have their colour. Marking with t instead of a flag means
            // takenBy needs no clearing between runs.
            for (std::int64_t m = touchStart[r]; m < touchStart[r + 1] && touching[m] < t; ++m)
                takenBy[colourOfRun[touching[m]]] = t;
        }
        int c = 0;
        while (c < colours && takenBy[c] == t)
            ++c;
        // Every existing colour is taken, so a new one opens; its mark of -1 matches no run.
        if (c == colours) {
            ++colours;
            takenBy.push_back(-1);
        }
        colourOfRun[t] = c;
    }

    colourStart.assign(static_cast<std::size_t>(colours) + 1, 0);
    for (const int c : colourOfRun)
        ++colourStart[c + 1];
    for (int c = 0; c < colours; ++c)
        colourStart[c + 1] += colourStart[c];
    ordered.resize(static_cast<std::size_t>(units));
    std::vector<int> fill(colourStart.begin(), colourStart.end() - 1);
    // Ascending t keeps the runs of one colour ascending. Run colours {0, 1, 0} give colourStart
    // {0, 2, 3} and ordered {0, 2, 1}.
    for (int t = 0; t < units; ++t)
        ordered[fill[colourOfRun[t]]++] = t;
}

} // namespace la
