#pragma once

#include <set>
#include <string>
#include <vector>

namespace input {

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
