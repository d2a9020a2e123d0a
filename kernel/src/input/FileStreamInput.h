#pragma once

#include <cstdint>
#include <fstream>

#include <boost/filesystem/path.hpp>

namespace input {

// Files the kernel reads are small; anything larger is refused before it is opened.
constexpr std::uintmax_t maxInputFileSize = 256u * 1024u * 1024u;

// Throws std::invalid_argument "file could not be found (path)" unless path names an existing
// regular file (a FIFO or a device would block or never end), and "file too large (path)" above
// maxInputFileSize. A failing status query other than a missing path throws its own error.
void requireRegularFile(const boost::filesystem::path& file);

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

} // namespace input
