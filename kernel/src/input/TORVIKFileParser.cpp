/*
 * Reads a measurement file into three parallel lists of temperature, voltage and current density.
 * Lines are first collected with their file line numbers while header columns are gathered from
 * comments; only then are the rows sorted into lists by column name. This second pass runs only if
 * both rows and headers were found, so a failed parse leaves data and lines empty.
 */
#include "input/TORVIKFileParser.h"

#include "input/MeasurementLines.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/regex.hpp>

#include <algorithm>

namespace {
const boost::regex& columnExpression()
{
    // The unit part may hold no parentheses, so the last pair is the unit: "J(mean)(mA/cm2)"
    // splits into "J(mean)" and "mA/cm2". Static, so it is compiled once.
    static const boost::regex expression(R"(^\s*([\s\S]+)\(([^\(\)]*)\)\s*$)", boost::regex::perl);
    return expression;
}

void appendHeaderColumns(const std::string& comment, std::vector<TORVIKFileParser::ColumnHeader>& headers)
{
    const std::size_t start = comment.find_first_not_of("# ");
    std::size_t pos = start;
    while (pos < comment.size()) {
        // The last field has no tab behind it, so its end is capped at the text length.
        const std::size_t end = std::min(comment.find('\t', pos), comment.size());
        if (end > pos) {
            boost::smatch match;
            const std::string field = comment.substr(pos, end - pos);
            if (boost::regex_match(field, match, columnExpression()))
                headers.push_back({match[1].str(), match[2].str()});
        }
        // Steps over the tab; after the last field this passes the end and stops the loop.
        pos = end + 1;
    }
}
} // namespace

// Index 0 is temperature, 1 voltage, 2 current density; others throw std::out_of_range.
std::string TORVIKFileParser::getUnit(int index) const { return units.at(static_cast<std::size_t>(index)); }

bool TORVIKFileParser::parse(const std::wstring& path)
{
    data.clear();
    lines.clear();
    units.assign(3, std::string());

    std::vector<ColumnHeader> headers;
    std::vector<std::vector<double>> rows;
    std::vector<std::size_t> rowLines;
    std::size_t lineNumber = 0;
    std::string comment;
    const auto dataLine = [&](const std::string& line) {
        // Both callbacks count, and each line reaches just one of them, so this is the file's own
        // line number.
        ++lineNumber;
        if (comment.find_first_not_of("# ") != std::string::npos)
            appendHeaderColumns(comment, headers);
        std::vector<double> row = input::readNumbers(line);
        if (!row.empty()) {
            rows.push_back(std::move(row));
            rowLines.push_back(lineNumber);
        }
        // Without this, the same header would be added again at each data line.
        comment.clear();
    };
    if (!input::readMeasurementLines(
            path,
            [&](const std::string& line) {
                ++lineNumber;
                // Overwrites the previous one, so only the last comment before a data line can act
                // as header.
                comment = line;
            },
            dataLine))
        return false;

    if (rows.empty() || headers.empty())
        return false;

    data.assign(3, std::vector<double>());
    lines = rowLines;
    for (const auto& row : rows) {
        // A quantity without a column stays 0.0, which keeps the three lists equally long.
        double temperature = 0.0;
        double voltage = 0.0;
        double current = 0.0;
        // values beyond the last header column have no meaning
        const std::size_t usable = std::min(row.size(), headers.size());
        for (std::size_t j = 0; j < usable; ++j) {
            const ColumnHeader& header = headers[j];
            if (boost::iequals(header.name, "voltage")) {
                voltage = row[j];
                units[1] = header.unit;
            } else if (boost::iequals(header.name, "Jmean")) {
                current = row[j];
                units[2] = header.unit;
            } else if (boost::iequals(header.name, "Temp")) {
                temperature = row[j];
                units[0] = header.unit;
            }
        }
        data[0].push_back(temperature);
        data[1].push_back(voltage);
        data[2].push_back(current);
    }
    return true;
}
