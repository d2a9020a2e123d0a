#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Reads a table of numbers (fields separated by ',', ';' or TAB) into columns.
class CSVFileParser {
public:
    virtual ~CSVFileParser() = default;

    // False (and no columns) when the file cannot be opened or read; throws
    // std::invalid_argument "Error while parsing CSV file", then the line and the file, for a
    // field that is not a finite number. Complete tables come back sorted by column 0.
    bool parse(const std::wstring& path);

    std::vector<std::vector<double>> columns;
    // The file line (from 1) of each row of column 0, in the order of the columns.
    std::vector<std::size_t> lines;
};
