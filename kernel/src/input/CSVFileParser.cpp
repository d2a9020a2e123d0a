#include "input/CSVFileParser.h"

#include "input/MeasurementLines.h"

#include <boost/filesystem/path.hpp>
#include <boost/lexical_cast.hpp>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>

namespace {
double toFiniteNumber(const std::string& field, std::size_t line, const std::wstring& path)
{
    double value = 0.0;
    // nan and inf would poison the interpolation tables built from these columns
    if (!boost::conversion::try_lexical_convert(field, value) || !std::isfinite(value))
        throw std::invalid_argument("Error while parsing CSV file - line " + std::to_string(line) + " of " +
                                    boost::filesystem::path(path).string() + ": '" + field +
                                    "' is not a finite number (the table has numbers only, no header line)");
    return value;
}
} // namespace

bool CSVFileParser::parse(const std::wstring& path)
{
    columns.clear();
    lines.clear();
    std::size_t lineNumber = 0;
    // No comment lines: a line starting with '#' is a field like any other.
    const auto row = [this, &lineNumber, &path](const std::string& line) {
        ++lineNumber;
        std::size_t index = 0;
        std::size_t pos = 0;
        while (pos < line.size()) {
            const std::size_t end = std::min(line.find_first_of(",;\t", pos), line.size());
            if (end > pos) {
                if (columns.size() < index + 1)
                    columns.resize(index + 1);
                if (index == 0)
                    lines.push_back(lineNumber);
                columns[index].push_back(toFiniteNumber(line.substr(pos, end - pos), lineNumber, path));
                ++index;
            }
            pos = end + 1;
        }
    };
    // missing, unopenable or a read error (a directory, an I/O failure): a file that cannot be read,
    // not an empty table
    if (!input::readMeasurementLines(path, row, row)) {
        columns.clear();
        lines.clear();
        return false;
    }

    if (columns.empty())
        return true;
    const std::size_t rows = columns.front().size();
    for (const auto& column : columns)
        if (column.size() != rows)
            return true; // ragged: left in file order for the caller's length check

    std::vector<std::size_t> order(rows);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [this](std::size_t a, std::size_t b) { return columns[0][a] < columns[0][b]; });
    for (auto& column : columns) {
        std::vector<double> sorted(rows);
        for (std::size_t r = 0; r < rows; ++r)
            sorted[r] = column[order[r]];
        column.swap(sorted);
    }
    std::vector<std::size_t> sortedLines(rows);
    for (std::size_t r = 0; r < rows; ++r)
        sortedLines[r] = lines[order[r]];
    lines.swap(sortedLines);
    return true;
}
