#pragma once

#include "input/json/JsonValue.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>

namespace inputfilestest {

inline input::json::Object object(const std::string& text)
{
    input::json::Value value;
    input::json::read_string_or_throw(text, value);
    return value.get_obj();
}

// "invalid_argument: <text>", "logic_error: <text>", "runtime_error: <text>" or "" when the
// action passes, so a table can pin exception kind and text in one string.
inline std::string failureOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::invalid_argument& e) {
        return std::string("invalid_argument: ") + e.what();
    } catch (const std::runtime_error& e) {
        return std::string("runtime_error: ") + e.what();
    } catch (const std::logic_error& e) {
        return std::string("logic_error: ") + e.what();
    } catch (const std::exception& e) {
        return std::string("other: ") + e.what();
    }
    return "";
}

// A fresh directory per test, for input files and the data files they name.
class ScratchDirectory {
public:
    ScratchDirectory()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name)
            if (c == '/')
                c = '_';
        path = boost::filesystem::path(::testing::TempDir()) / ("vanto_inputfiles_" + name);
        boost::filesystem::remove_all(path);
        boost::filesystem::create_directories(path);
    }
    ~ScratchDirectory()
    {
        boost::system::error_code ignored;
        boost::filesystem::remove_all(path, ignored);
    }

    boost::filesystem::path write(const std::string& name, const std::string& content) const
    {
        const boost::filesystem::path file = path / name;
        boost::filesystem::create_directories(file.parent_path());
        std::ofstream(file.string(), std::ios::binary) << content;
        return file;
    }

    boost::filesystem::path path;
};

} // namespace inputfilestest
