#include "input/MeasurementLines.h"

#include <filesystem>
#include <fstream>
#include <sstream>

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
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line.front() == '#')
            comment(line);
        else
            data(line);
    }
    // a read error must not pass for the end of the file
    return !file.bad();
}

std::vector<double> readNumbers(const std::string& line)
{
    std::vector<double> values;
    std::istringstream stream(line);
    double value = 0.0;
    while (stream >> value)
        values.push_back(value);
    return values;
}

} // namespace input
