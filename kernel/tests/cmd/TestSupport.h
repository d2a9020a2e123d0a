#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include <boost/filesystem.hpp>

#include "../TestLog.h"

// A private directory below the system's temporary directory, removed with its contents.
struct TempDir {
    boost::filesystem::path path =
        boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("cmd-test-%%%%%%%%");
    TempDir() { boost::filesystem::create_directories(path); }
    ~TempDir() { boost::filesystem::remove_all(path); }
};

inline std::string readTextFile(const boost::filesystem::path& file)
{
    std::ifstream in(file.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
