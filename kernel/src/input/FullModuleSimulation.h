#pragma once

#include <string>
#include <vector>

namespace input {

// A module of equal cells side by side, simulated once per cell count.
class FullModuleSimulation {
public:
    struct CellCountRange {
        int start = 0;
        int end = 0;
        int step = 0;
    };

    // Largest cell count a module may have.
    static constexpr int maxCellCount = 100000;

    virtual ~FullModuleSimulation() = default;

    // Stores the range, then checks it and lists its cell counts.
    void setCellCountRange(int start, int end, int step);
    void validate() const;
    // Width times height in m^2; a unit text that is no length throws the length unit's error.
    double getArea() const;

    bool enabled = false;
    double width = 0.0;
    double height = 0.0;
    double gapsize = 0.0;
    std::string unit;
    CellCountRange cellCountRange;
    std::vector<int> cellCounts;
};

} // namespace input
