#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace input {

// Walks a measurement text file line by line, a trailing CR removed: lines starting with '#' go
// to comment, all others to data. False when the file is missing, cannot be opened or a read
// fails; requireRegularFile's error for anything but a regular file of a sane size.
bool readMeasurementLines(const std::wstring& path, const std::function<void(const std::string&)>& comment,
                          const std::function<void(const std::string&)>& data);

// Refuses a voltage given twice at one temperature of a measured table (`temperatures` empty for a
// J-V table of one temperature): the spline through it would get an interval of width zero. The
// message names the file, the line, the voltage and the line it was first given on.
void refuseRepeatedVoltages(const std::string& file, const std::vector<double>& temperatures,
                            const std::vector<double>& voltages, const std::vector<std::size_t>& lines);

// The leading whitespace-separated numbers of a data line.
std::vector<double> readNumbers(const std::string& line);

} // namespace input
