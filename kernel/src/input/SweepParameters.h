#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace input {

// Most combinations of swept values one run may hold: every combination is a task with its own
// parameter copy and step directory, all made before the first step.
constexpr std::uint64_t maxSweepCombinations = 10000;

// Throws std::invalid_argument "the sweep has N combinations of values, more than the limit of
// 10000 per run" for more than maxSweepCombinations (the largest count reads "too many").
void checkSweepCombinationCount(std::uint64_t combinations);

// One swept parameter: its dotted path, target, conditions and values.
class SweepParameters {
public:
    struct Range {
        double start = 0.0;
        double end = 0.0;
        double step = 0.0;
    };

    virtual ~SweepParameters() = default;

    void validate() const;
    // Replaces the values (sorted, duplicates dropped).
    void setValues(const std::vector<double>& newValues);
    // id_target, then _ and the conditions joined by ';' when there are any.
    std::string getExtendedId() const;

    std::string id;
    std::string unit;
    std::string target;
    std::vector<std::string> conditions;
    Range range;
    std::set<double> values;
};

} // namespace input
