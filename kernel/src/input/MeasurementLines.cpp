/*
 * Reads measurement files line by line and checks the values taken from them. Comment and data
 * lines go to separate callbacks in file order, and a data callback can use the number reader to
 * split its line. The check for repeated voltages works on the collected columns and reports the
 * line numbers of both occurrences.
 */
#include "input/MeasurementLines.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <sstream>
#include <stdexcept>
#include <tuple>

#include <boost/filesystem/operations.hpp>

#include "input/FileStreamInput.h"

namespace input {

bool readMeasurementLines(const std::wstring& path, const std::function<void(const std::string&)>& comment,
                          const std::function<void(const std::string&)>& data)
{
    // A FIFO or a device would block or never end: only regular files of a sane size are read.
    if (!boost::filesystem::exists(boost::filesystem::path(path)))
        return false;
    requireRegularFile(boost::filesystem::path(path));
    std::ifstream file{std::filesystem::path(path)};
    if (!file.is_open())
        return false;

    std::string line;
    while (std::getline(file, line)) {
        // getline removes only the '\n', so files with Windows line ends would otherwise pass a
        // '\r' on to the callbacks.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Only a '#' in the first column marks a comment; empty lines and lines with leading
        // blanks go to `data`.
        if (!line.empty() && line.front() == '#')
            comment(line);
        else
            data(line);
    }
    // a read error must not pass for the end of the file
    return !file.bad();
}

namespace {

std::string shortest(double value)
{
    // The shortest text that reads back as the same double needs at most 24 characters. to_chars
    // writes no terminating zero, hence the end pointer.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

} // namespace

void refuseRepeatedVoltages(const std::string& file, const std::vector<double>& temperatures,
                            const std::vector<double>& voltages, const std::vector<std::size_t>& lines)
{
    const bool byTemperature = !temperatures.empty();
    const auto temperature = [&](std::size_t i) { return byTemperature ? temperatures[i] : 0.0; };
    const auto line = [&](std::size_t i) { return i < lines.size() ? lines[i] : i + 1; };
    std::vector<std::size_t> order(voltages.size());
    std::iota(order.begin(), order.end(), 0);
    // Sorting puts equal points next to each other, so comparing neighbours suffices. The line
    // number as last criterion makes the earlier line come first.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return std::tuple(temperature(a), voltages[a], line(a)) < std::tuple(temperature(b), voltages[b], line(b));
    });
    for (std::size_t k = 1; k < order.size(); ++k) {
        const std::size_t first = order[k - 1], again = order[k];
        if (voltages[first] != voltages[again] || temperature(first) != temperature(again))
            continue;
        throw std::invalid_argument("\"" + file + "\", line " + std::to_string(line(again)) + ": voltage " +
                                    shortest(voltages[again]) + " given again" +
                                    (byTemperature ? " at temperature " + shortest(temperature(again)) : "") +
                                    " (first at line " + std::to_string(line(first)) + ")");
    }
}

std::vector<double> readNumbers(const std::string& line)
{
    std::vector<double> values;
    std::istringstream stream(line);
    double value = 0.0;
    // Stops at the first text that is not a number: "1.5 2 x 3" gives {1.5, 2}.
    while (stream >> value)
        values.push_back(value);
    return values;
}

} // namespace input
