#pragma once

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include <boost/filesystem.hpp>

#include "../support/TestLog.h"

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

// Standard output while the call runs; restored when the call throws too.
template <typename F>
std::string stdoutDuring(F&& call)
{
    std::ostringstream captured;
    auto* old = std::cout.rdbuf(captured.rdbuf());
    try {
        call();
    } catch (...) {
        std::cout.rdbuf(old);
        throw;
    }
    std::cout.rdbuf(old);
    return captured.str();
}
