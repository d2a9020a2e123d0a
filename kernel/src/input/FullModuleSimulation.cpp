/*
 * Lists the cell counts of a module sweep, computes the module area and checks that the gaps fit
 * into the height. validate() uses the stored range, so set that first.
 */
#include "input/FullModuleSimulation.h"

#include <cstdint>
#include <stdexcept>

#include "units/LengthUnit.h"

namespace input {

double FullModuleSimulation::getArea() const
{
    units::LengthUnit w;
    w.setValue(width, unit);
    units::LengthUnit h;
    h.setValue(height, unit);
    return w.getValueSI() * h.getValueSI();
}

void FullModuleSimulation::setCellCountRange(int start, int end, int step)
{
    // Stored before the checks: a refused range stays here, while cellCounts keeps its former
    // list.
    cellCountRange = {start, end, step};
    if (end < start)
        throw std::invalid_argument("Range end must be higher than range start for full module simulation");
    if (step < 1)
        throw std::invalid_argument("step size must be positive for full module simulation");
    // a module needs at least one cell; the cap keeps the sweep (one task per count) bounded
    if (start < 1)
        throw std::invalid_argument("Range start must be at least 1 for full module simulation (is " +
                                    std::to_string(start) + ")");
    if (end > maxCellCount)
        throw std::invalid_argument("Range end must not exceed " + std::to_string(maxCellCount) +
                                    " cells for full module simulation (is " + std::to_string(end) + ")");

    cellCounts.clear();
    // In 64 bits the last addition cannot overflow, even with a step near the int limit. The range
    // 2 to 10 in steps of 3 reserves 8 / 3 + 1 = 3 entries: 2, 5, 8.
    const std::int64_t first = start;
    const std::int64_t last = end;
    const std::int64_t increment = step;
    cellCounts.reserve(static_cast<std::size_t>((last - first) / increment + 1));
    for (std::int64_t count = first; count <= last; count += increment)
        cellCounts.push_back(static_cast<int>(count));
}

void FullModuleSimulation::validate() const
{
    // The largest count is the strictest case: 10 cells with a gap of 0.5 need a height above 5.
    // The negated comparison also refuses NaN.
    if (enabled && !(height > static_cast<double>(cellCountRange.end) * gapsize))
        throw std::invalid_argument("Gapsize too big (or height too small) for full module simulation");
}

} // namespace input
