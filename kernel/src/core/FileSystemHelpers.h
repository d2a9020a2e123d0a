#pragma once

#include <boost/filesystem/path.hpp>

// Creates the directory with all missing parents; an existing entry of any kind is left alone.
void createDirectory(const boost::filesystem::path& dir);

// An absolute p unchanged; otherwise p relative to base (to its directory when base is a file).
boost::filesystem::path resolvePath(const boost::filesystem::path& p, const boost::filesystem::path& base);
