#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Reads a Torvik electric-figure file: a TAB-separated "#" header of
// "name(unit)" columns above whitespace-separated data lines.
class TORVIKFileParser {
public:
    struct ColumnHeader {
        std::string name;
        std::string unit;
    };

    virtual ~TORVIKFileParser() = default;

    // False when the file cannot be opened, no line starts with a number or no
    // header column was recognised.
    bool parse(const std::wstring& path);

    std::string getUnit(int index) const;

    // Temperatures, voltages, current densities; all of one length.
    std::vector<std::vector<double>> data;
    // The file line (from 1) of each point of data.
    std::vector<std::size_t> lines;
    // Unit texts of the three lists, as the file states them.
    std::vector<std::string> units;
};
