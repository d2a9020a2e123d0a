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
