/*
 * Reads sweep objects through nested walks: parseSweepParameters descends by way of
 * parseSweepValues into parseSweepRange, which stores start, end and step and has them checked.
 * The values are made from that stored range, either at the end of parseSweepParameters or, when
 * expansion is put off, by a call of expandSweepRanges on the whole list.
 */
#include "input/json/SweepParametersBinder.h"

#include <cstdint>
#include <limits>
#include <tuple>

#include "input/json/JsonBinder.h"
#include "input/json/Linspace.h"

namespace input::json {

SweepParameters parseSweepParameters(const input::json::Object& object, RangeExpansion expansion)
{
    SweepParameters sweep;
    JsonBinder<SweepParameters> binder;
    binder.bind("id", true, [](SweepParameters& s, const input::json::Value& v) { s.id = v.get_str(); });
    binder.bind("target", true, [](SweepParameters& s, const input::json::Value& v) { s.target = v.get_str(); });
    binder.bind("conditions", false, [](SweepParameters& s, const input::json::Value& v) {
        for (const input::json::Value& element : v.get_array())
            s.conditions.push_back(element.get_str());
    });
    binder.bind("values", true,
                [](SweepParameters& s, const input::json::Value& v) { parseSweepValues(v.get_obj(), s); });
    binder.parse(sweep, object);
    // Possible only after the walk, which is what fills sweep.range.
    if (expansion == RangeExpansion::now)
        sweep.setValues(linspace(sweep.range.start, sweep.range.end, sweep.range.step));
    return sweep;
}

void expandSweepRanges(std::vector<SweepParameters>& sweeps)
{
    // The product of the counts, saturating instead of overflowing.
    std::uint64_t combinations = 1;
    // This loop only counts: ranges with 11, 21 and 5 values give 1155 combinations.
    for (const auto& sweep : sweeps) {
        const auto count =
            static_cast<std::uint64_t>(linspaceCount(sweep.range.start, sweep.range.end, sweep.range.step));
        // The division tests for overflow before multiplying: the product fits exactly when
        // combinations <= max / count. The test for a zero count comes first so that it never
        // divides by zero.
        combinations = count != 0 && combinations > std::numeric_limits<std::uint64_t>::max() / count
                           ? std::numeric_limits<std::uint64_t>::max()
                           : combinations * count;
    }
    checkSweepCombinationCount(combinations);
    for (auto& sweep : sweeps)
        sweep.setValues(linspace(sweep.range.start, sweep.range.end, sweep.range.step));
}

void parseSweepValues(const input::json::Object& object, SweepParameters& sweep)
{
    JsonBinder<SweepParameters> binder;
    binder.bind("range", true,
                [](SweepParameters& s, const input::json::Value& v) { parseSweepRange(v.get_obj(), s); });
    binder.bind("unit", false, [](SweepParameters& s, const input::json::Value& v) { s.unit = v.get_str(); });
    binder.parse(sweep, object);
}

void parseSweepRange(const input::json::Object& object, SweepParameters& sweep)
{
    using Range = std::tuple<double, double, double>;
    // Holds start, end and step in that order. The zeros are placeholders, as all three keys are
    // required.
    Range range{0.0, 0.0, 0.0};
    JsonBinder<Range> binder;
    binder.bind("start", true, [](Range& r, const input::json::Value& v) { std::get<0>(r) = v.get_real(); });
    binder.bind("end", true, [](Range& r, const input::json::Value& v) { std::get<1>(r) = v.get_real(); });
    binder.bind("step", true, [](Range& r, const input::json::Value& v) { std::get<2>(r) = v.get_real(); });
    binder.parse(range, object);

    const auto [start, end, step] = range;
    // The range is written before it is checked, so a sweep whose range is refused already holds
    // the refused numbers.
    sweep.range.start = start;
    sweep.range.end = end;
    sweep.range.step = step;
    // Checked now, expanded by the caller.
    linspaceCount(start, end, step);
}

} // namespace input::json
