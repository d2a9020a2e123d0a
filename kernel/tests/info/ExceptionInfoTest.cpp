#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include <cereal/archives/binary.hpp>
#include <cereal/archives/json.hpp>

#include "info/ExceptionInfo.h"

namespace
{
ExceptionInfo sample()
{
    ExceptionInfo e;
    e.what = "bad";
    e.exceptionType = 23;
    e.throwFile = "f.cpp";
    e.throwFunction = "fn";
    e.throwLine = -7;
    return e;
}
} // namespace

TEST(ExceptionInfoArchive, JsonMembersInOrderWithVersion)
{
    std::ostringstream os;
    {
        cereal::JSONOutputArchive ar(os);
        ar(cereal::make_nvp("e", sample()));
    }
    EXPECT_EQ(os.str(), "{\n"
                        "    \"e\": {\n"
                        "        \"cereal_class_version\": 0,\n"
                        "        \"what\": \"bad\",\n"
                        "        \"exceptionType\": 23,\n"
                        "        \"throwFile\": \"f.cpp\",\n"
                        "        \"throwFunction\": \"fn\",\n"
                        "        \"throwLine\": -7\n"
                        "    }\n"
                        "}");
}

TEST(ExceptionInfoArchive, BinaryLayout)
{
    std::ostringstream os;
    {
        cereal::BinaryOutputArchive ar(os);
        ar(sample());
    }
    std::string expected;
    auto put = [&](const void* p, std::size_t n) { expected.append(static_cast<const char*>(p), n); };
    auto putStr = [&](const std::string& s) {
        std::uint64_t n = s.size();
        put(&n, 8);
        expected += s;
    };
    std::uint32_t version = 0;
    std::int32_t type = 23, line = -7;
    put(&version, 4);
    putStr("bad");
    put(&type, 4);
    putStr("f.cpp");
    putStr("fn");
    put(&line, 4);
    EXPECT_EQ(os.str(), expected);
}
