/*
 * Turns a Dulem text file into parallel lists of temperature, voltage and current density. Headers
 * and rows are first collected while reading; the headers are then sorted by column number, and
 * each row is cut into neighbouring pairs that give one point each. The pairing needs all headers,
 * which is why it waits until the whole file is read.
 */
#include "input/DULEMFileParser.h"

#include "input/MeasurementLines.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/filesystem/path.hpp>
#include <boost/lexical_cast.hpp>
#include <boost/regex.hpp>

#include <algorithm>
#include <stdexcept>

namespace {
const boost::regex& headerExpression()
{
    // For example "# Column 2: 25 C, Device Current (mA/cm2)" yields column 2, temperature 25,
    // unit C, quantity Current and unit mA/cm2. The tail admits a line end left on the line.
    static const boost::regex expression(
        R"(^# Column (\d+): (\d+)\s*(C|K|F)[\s\S]*, Device (\w+) \(([\w|\/]+)\)([\n\r]*))", boost::regex::perl);
    return expression;
}
} // namespace

// Index 0 is the temperature, 1 the voltage, 2 the current density. Any other index throws
// std::out_of_range; a negative one becomes huge in the cast.
std::string DULEMFileParser::getUnit(int index) const { return units.at(static_cast<std::size_t>(index)); }

bool DULEMFileParser::parse(const std::wstring& path)
{
    data.clear();
    lines.clear();
    units.assign(3, std::string());

    std::vector<ColumnHeader> headers;
    std::vector<std::vector<double>> rows;
    std::vector<std::size_t> rowLines;
    // Both callbacks advance this counter, so it matches the file as long as each line reaches
    // exactly one of them.
    std::size_t lineNumber = 0;
    const auto header = [&](const std::string& line) {
        ++lineNumber;
        boost::smatch match;
        if (!boost::regex_match(line, match, headerExpression()))
            return;
        ColumnHeader column;
        // digits only, but not bounded: a number beyond int is a damaged file, named as such
        if (!boost::conversion::try_lexical_convert(match[1].str(), column.column) ||
            !boost::conversion::try_lexical_convert(match[2].str(), column.temperature))
            throw std::invalid_argument("Illegal DULEM file (" + boost::filesystem::path(path).string() +
                                        "): header number out of range in '" + line + "'");
        column.temperatureUnit = match[3].str();
        column.quantity = match[4].str();
        column.unit = match[5].str();
        units[0] = column.temperatureUnit;
        headers.push_back(column);
    };
    if (!input::readMeasurementLines(path, header, [&](const std::string& line) {
            rows.push_back(input::readNumbers(line));
            rowLines.push_back(++lineNumber);
        }))
        return false;

    if (headers.empty())
        return false;
    // the file opened and has its headers: without a data row it is a damaged file, not a missing one
    if (rows.empty())
        throw std::invalid_argument("Illegal DULEM file");

    // The position after sorting serves as the index into a row, so headers may stand in any order
    // in the file.
    std::stable_sort(headers.begin(), headers.end(),
                     [](const ColumnHeader& a, const ColumnHeader& b) { return a.column < b.column; });

    data.assign(3, std::vector<double>());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const auto& row = rows[r];
        // only complete pairs whose two values both have a header
        const std::size_t usable = std::min(row.size(), headers.size());
        // With 5 values and 4 headers usable is 4, which gives the pairs (0,1) and (2,3). Writing
        // j + 1 on the left avoids an unsigned wrap when usable is 0.
        for (std::size_t j = 0; j + 1 < usable; j += 2) {
            double voltage = 0.0;
            double current = 0.0;
            std::string voltageUnit;
            std::string currentUnit;
            for (std::size_t k = j; k <= j + 1; ++k) {
                // The quantity name decides, not the position, so the current may come first in a
                // pair.
                if (boost::iequals(headers[k].quantity, "voltage")) {
                    voltage = row[k];
                    voltageUnit = headers[k].unit;
                } else if (boost::iequals(headers[k].quantity, "current")) {
                    current = row[k];
                    currentUnit = headers[k].unit;
                }
            }
            data[0].push_back(headers[j].temperature);
            data[1].push_back(voltage);
            data[2].push_back(current);
            lines.push_back(rowLines[r]);
            units[1] = voltageUnit;
            units[2] = currentUnit;
        }
    }

    // headers without a single measured point are not a usable table
    if (data[0].empty())
        throw std::invalid_argument("Illegal DULEM file");

    if (units[2] == "mA/cm2")
        units[2] = "mA/cm^2";
    else if (units[2] == "A/m2")
        units[2] = "A/m^2";
    return true;
}
