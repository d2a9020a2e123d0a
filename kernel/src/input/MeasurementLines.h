#pragma once

#include <functional>
#include <string>
#include <vector>

namespace input {

// Walks a measurement text file line by line, a trailing CR removed: lines starting with '#' go
// to comment, all others to data. False when the file is missing, cannot be opened or a read
// fails; requireRegularFile's error for anything but a regular file of a sane size.
bool readMeasurementLines(const std::wstring& path, const std::function<void(const std::string&)>& comment,
                          const std::function<void(const std::string&)>& data);

// The leading whitespace-separated numbers of a data line.
std::vector<double> readNumbers(const std::string& line);

} // namespace input
