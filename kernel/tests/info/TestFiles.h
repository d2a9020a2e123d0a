/*
 * Gives the tests scratch directories, whole-file reads and the text of a process-wide log, so
 * that results can be checked on disk.
 */
#pragma once

#include <fstream>
#include <iterator>
#include <mutex>
#include <string>

#include <boost/filesystem.hpp>
#include <boost/log/core.hpp>

#include "core/logging/LogService.h"

namespace infotest {
namespace fs = boost::filesystem;

// Returns an empty string when the file cannot be opened, so a caller that needs content must
// check for it.
inline std::string readFile(const fs::path& p)
{
    std::ifstream in(p.string(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A fresh directory per test, removed afterwards.
struct TempDir {
    fs::path path = fs::temp_directory_path() / fs::unique_path("vanto-info-%%%%-%%%%");
    TempDir() { fs::create_directories(path); }
    ~TempDir()
    {
        // The error_code overload reports a failed removal without throwing out of the destructor.
        boost::system::error_code ec;
        fs::remove_all(path, ec);
    }
    std::size_t entryCount() const
    {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(path), fs::directory_iterator()));
    }
};

// One log file for the test process; returns its current content.
inline std::string logText()
{
    static const fs::path file = fs::temp_directory_path() / fs::unique_path("vanto-info-log-%%%%-%%%%.log");
    static std::once_flag once;
    std::call_once(once, [] { logging::LogService::setLogFile(file); });
    // Without the flush, lines still buffered in a sink could be missing from the file.
    boost::log::core::get()->flush();
    return readFile(file);
}
} // namespace infotest
