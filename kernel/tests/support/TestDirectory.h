/*
 * Gives a test a scratch folder under the system's temporary directory, removed with all its files
 * when the object goes.
 */
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace testsupport {

// A directory of its own for each test, removed afterwards.
class TestDirectory {
public:
    TestDirectory()
    {
        // No test info exists outside a running test, so build the object inside one, not as a
        // global.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = std::filesystem::temp_directory_path() / ("vanto_test_" + std::string(info->test_suite_name()) + "_" +
                                                          info->name() + "_" + std::to_string(::getpid()));
        // A second object in the same test gets the same path and empties it here.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TestDirectory() { std::filesystem::remove_all(path_); }
    std::string write(const std::string& name, const std::string& content) const
    {
        const auto file = path_ / name;
        std::ofstream(file, std::ios::binary) << content;
        return file.string();
    }
    std::filesystem::path path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace testsupport
