#pragma once

#include <fstream>

#include <boost/filesystem/path.hpp>

namespace input {

// An input file opened for reading; readers take path as the base of relative file names.
class FileStreamInput {
public:
    // Throws std::invalid_argument for an empty path or anything but an existing regular file;
    // a failed open raises std::ios_base::failure.
    explicit FileStreamInput(const boost::filesystem::path& file);
    virtual ~FileStreamInput();

    FileStreamInput(const FileStreamInput&) = delete;
    FileStreamInput& operator=(const FileStreamInput&) = delete;

    boost::filesystem::path path;
    std::ifstream stream;
};

}  // namespace input
