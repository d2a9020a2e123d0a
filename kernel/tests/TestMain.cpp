// Test entry point shared by every test executable. CTest runs each test as its own process,
// many at once: every process gets a private temporary directory, so fixtures written under
// ::testing::TempDir() never collide between tests running in parallel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);

    std::string pattern = (std::filesystem::temp_directory_path() / "vanto-test-XXXXXX").string();
    const char* dir = mkdtemp(pattern.data());
    if (dir != nullptr)
        setenv("TEST_TMPDIR", dir, 1);

    const int status = RUN_ALL_TESTS();

    if (dir != nullptr) {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    return status;
}
