#include "core/FileSystemHelpers.h"

#include <stdexcept>

#include <boost/filesystem/operations.hpp>

namespace fs = boost::filesystem;

void createDirectory(const fs::path& dir)
{
    if (fs::exists(fs::status(dir))) {
        return;
    }
    if (!fs::create_directories(dir)) {
        throw std::runtime_error("unable to create directory " + dir.string());
    }
}

fs::path resolvePath(const fs::path& p, const fs::path& base)
{
    // The system would read the name only up to the NUL: another file than the one named.
    const std::string& text = p.native();
    if (text.find('\0') != std::string::npos) {
        throw std::invalid_argument("file name contains a NUL character (" + text.substr(0, text.find('\0')) + ")");
    }
    if (p.is_absolute()) {
        return p;
    }
    if (fs::is_regular_file(fs::status(base))) {
        return base.parent_path() / p;
    }
    return base / p;
}
