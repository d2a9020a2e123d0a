#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include <boost/filesystem.hpp>

#include "core/logging/LogService.h"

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

// The run log of this test process, installed on first use.
inline const boost::filesystem::path& testLogFile()
{
    static const boost::filesystem::path file = [] {
        const auto dir = boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("cmd-log-%%%%%%%%");
        const auto path = dir / "vanto.log";
        logging::LogService::setLogFile(path);
        return path;
    }();
    return file;
}

// Everything logged while the call runs.
template <typename F>
std::string logDuring(F&& call)
{
    testLogFile();
    const std::size_t before = readTextFile(testLogFile()).size();
    call();
    return readTextFile(testLogFile()).substr(before);
}
