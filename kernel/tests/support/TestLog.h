#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include <boost/filesystem.hpp>

#include "core/logging/LogService.h"

// The run log of this test process, installed on first use; shared by the test folders.
inline const boost::filesystem::path& testLogFile()
{
    static const boost::filesystem::path file = [] {
        const auto dir =
            boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("vanto-test-log-%%%%%%%%");
        const auto path = dir / "vanto.log";
        logging::LogService::setLogFile(path);
        return path;
    }();
    return file;
}

inline std::string readTestLog()
{
    std::ifstream in(testLogFile().string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Everything logged while the call runs.
template <typename F>
std::string logDuring(F&& call)
{
    testLogFile();
    const std::size_t before = readTestLog().size();
    call();
    return readTestLog().substr(before);
}
