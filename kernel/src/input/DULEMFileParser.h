#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Reads a Dulem key-figure file: per column a "# Column" header with the
// measurement temperature, data lines of voltage/current pairs.
class DULEMFileParser {
public:
    struct ColumnHeader {
        int column = 0;
        double temperature = 0.0;
        std::string temperatureUnit;
        std::string quantity;
        std::string unit;
    };

    virtual ~DULEMFileParser() = default;

    // False when the file cannot be opened or holds no data line or no column
    // header; throws std::invalid_argument "Illegal DULEM file" when the data
    // lines give no complete point.
    bool parse(const std::wstring& path);

    std::string getUnit(int index) const;

    // Temperatures, voltages, current densities; all of one length.
    std::vector<std::vector<double>> data;
    // The file line (from 1) of each point of data.
    std::vector<std::size_t> lines;
    // Unit texts of the three lists, as the file states them.
    std::vector<std::string> units;
};
