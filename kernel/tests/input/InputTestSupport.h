#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace inputtest {

inline std::wstring fixture(const std::string& name)
{
    const std::string path = std::string(VANTO_TEST_DATA_DIR) + "/" + name;
    return std::wstring(path.begin(), path.end());
}

// Writes a scratch file for cases too small to deserve a fixture of their own.
inline std::wstring scratchFile(const std::string& name, const std::string& content)
{
    const std::string path = ::testing::TempDir() + "vanto_input_" + name;
    std::ofstream(path, std::ios::binary) << content;
    return std::wstring(path.begin(), path.end());
}

} // namespace inputtest

#include <functional>
#include <stdexcept>

namespace inputtest {

// The text of the std::invalid_argument that `action` throws, "" when it
// passes; any other exception type is reported as such.
inline std::string invalidArgumentOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::invalid_argument& e) {
        return e.what();
    } catch (const std::exception& e) {
        return std::string("unexpected exception type: ") + e.what();
    }
    return "";
}

} // namespace inputtest
