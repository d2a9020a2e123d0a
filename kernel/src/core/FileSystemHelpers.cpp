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
    if (p.is_absolute()) {
        return p;
    }
    if (fs::is_regular_file(fs::status(base))) {
        return base.parent_path() / p;
    }
    return base / p;
}
