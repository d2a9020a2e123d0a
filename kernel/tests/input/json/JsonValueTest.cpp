/*
 * Pins how JSON text becomes a Value and which typed reads that value accepts. parse returns the
 * value, while parseError returns the Error_position that malformed text throws. Failures of typed
 * reads come in two types that must stay apart: runtime_error for the wrong kind and
 * invalid_argument for an integer that does not fit. The remaining tests cover positions in the
 * text, nesting depth and reading from a stream, where a failed read must leave the target null.
 */
#include "input/json/JsonValue.h"
#include "../../support/MessageOf.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>

using input::json::Value;

namespace {

Value parse(const std::string& text)
{
    Value value;
    input::json::read_string_or_throw(text, value);
    return value;
}

// Expects the text to be malformed. If it parses, the failure is recorded here and a default
// position is returned, so a table loop still reaches its next case.
input::json::Error_position parseError(const std::string& text)
{
    try {
        parse(text);
    } catch (const input::json::Error_position& e) {
        return e;
    }
    ADD_FAILURE() << "no parse error for: " << text;
    return {};
}

} // namespace

TEST(JsonValue, ObjectKeepsDocumentOrderAndDuplicates)
{
    // The key b occurs twice with different kinds, 1 and 2.5, so members 0 and 2 show that neither
    // replaced the other. JsonBinder can report duplicates only because they survive this step.
    const Value root = parse(R"({"b": 1, "a": "x", "b": 2.5, "c": [true, null, {}]})");
    const input::json::Object& members = root.get_obj();
    ASSERT_EQ(members.size(), 4u);
    EXPECT_EQ(members[0].name_, "b");
    EXPECT_EQ(members[1].name_, "a");
    EXPECT_EQ(members[2].name_, "b");
    EXPECT_EQ(members[0].value_.get_int(), 1);
    EXPECT_EQ(members[1].value_.get_str(), "x");
    EXPECT_EQ(members[2].value_.type(), input::json::real_type);
    const input::json::Array& list = members[3].value_.get_array();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_TRUE(list[0].get_bool());
    EXPECT_TRUE(list[1].is_null());
    EXPECT_TRUE(list[2].get_obj().empty());
}

TEST(JsonValue, NumberKinds)
{
    struct Case {
        const char* text;
        input::json::Value_type type;
    };
    // A decimal point or an exponent makes a number real even if its value is whole: 5 is an
    // integer, while 5.0 and 5e0 are reals.
    const Case cases[] = {
        {"5", input::json::int_type},     {"-5", input::json::int_type},
        {"5.0", input::json::real_type},  {"5e0", input::json::real_type},
        {"-0.5", input::json::real_type}, {"18446744073709551615", input::json::int_type},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse(c.text).type(), c.type) << c.text;

    EXPECT_EQ(parse("9223372036854775807").get_int64(), INT64_MAX);
    EXPECT_EQ(parse("-9223372036854775808").get_int64(), INT64_MIN);
    // is_uint64 is true only above the signed range: 9223372036854775807 still fits int64, and one
    // more does not.
    EXPECT_TRUE(parse("9223372036854775808").is_uint64());
    EXPECT_FALSE(parse("9223372036854775807").is_uint64());
    EXPECT_EQ(parse("18446744073709551615").get_uint64(), UINT64_MAX);
    EXPECT_DOUBLE_EQ(parse("7").get_real(), 7.0);
}

TEST(JsonValue, TypedReadOfWrongKindNamesBothKinds)
{
    struct Case {
        const char* text;
        std::function<void(const Value&)> read;
        const char* message;
    };
    // The conversion between number kinds goes one way: 5.0 is refused as an integer, while an
    // integer can be read as a real. The integer reads used here share one wording, so the message
    // does not tell get_int from get_int64.
    const Case cases[] = {
        {"null", [](const Value& v) { v.get_obj(); }, "get_value< Object > called on null Value"},
        {"{}", [](const Value& v) { v.get_array(); }, "get_value< Array > called on Object Value"},
        {"1", [](const Value& v) { v.get_str(); }, "get_value< string > called on integer Value"},
        {"\"true\"", [](const Value& v) { v.get_bool(); }, "get_value< boolean > called on string Value"},
        {"5.0", [](const Value& v) { v.get_int(); }, "get_value< integer > called on real Value"},
        {"5.0", [](const Value& v) { v.get_int64(); }, "get_value< integer > called on real Value"},
        {"true", [](const Value& v) { v.get_uint64(); }, "get_value< integer > called on boolean Value"},
        {"\"1\"", [](const Value& v) { v.get_real(); }, "get_value< real > called on string Value"},
        {"[]", [](const Value& v) { v.get_real(); }, "get_value< real > called on Array Value"},
        {"null", [](const Value& v) { v.get_value<double>(); }, "get_value< real > called on null Value"},
    };
    for (const Case& c : cases) {
        const Value value = parse(c.text);
        EXPECT_EQ(messageOf<std::runtime_error>([&] { c.read(value); }), c.message) << c.text;
    }
}

TEST(JsonValue, IntegerThatDoesNotFitIsInvalidArgumentNamingTheValue)
{
    struct Case {
        const char* text;
        std::function<void(const Value&)> read;
        const char* message;
    };
    // The limit is that of the type asked for: 2147483648 (2^31) fails get_int, 4294967296 (2^32)
    // fails get_uint and 9223372036854775808 (2^63) fails get_int64. A negative number fails the
    // unsigned reads.
    const Case cases[] = {
        {"2147483648", [](const Value& v) { v.get_int(); },
         "integer value (2147483648) out of range for a 32-bit integer"},
        {"-2147483649", [](const Value& v) { v.get_int(); },
         "integer value (-2147483649) out of range for a 32-bit integer"},
        {"-1", [](const Value& v) { v.get_uint(); }, "integer value (-1) out of range for an unsigned 32-bit integer"},
        {"4294967296", [](const Value& v) { v.get_uint(); },
         "integer value (4294967296) out of range for an unsigned 32-bit integer"},
        {"-3", [](const Value& v) { v.get_uint64(); }, "integer value (-3) out of range for an unsigned integer"},
        {"9223372036854775808", [](const Value& v) { v.get_int64(); },
         "integer value (9223372036854775808) out of range for a 64-bit integer"},
        {"9223372036854775808", [](const Value& v) { v.get_int(); },
         "integer value (9223372036854775808) out of range for a 32-bit integer"},
    };
    for (const Case& c : cases) {
        const Value value = parse(c.text);
        EXPECT_EQ(messageOf<std::invalid_argument>([&] { c.read(value); }), c.message) << c.text;
    }
    // The limits themselves are accepted. The smallest int is written as -2147483647 - 1 because
    // the literal 2147483648 does not fit a 32-bit int and would take a wider type.
    EXPECT_EQ(parse("2147483647").get_int(), 2147483647);
    EXPECT_EQ(parse("-2147483648").get_int(), -2147483647 - 1);
    EXPECT_EQ(parse("4294967295").get_uint(), 4294967295u);
}

TEST(JsonValue, MalformedTextGivesLineAndColumnOfTheOffendingCharacter)
{
    struct Case {
        const char* text;
        unsigned line;
        unsigned column;
    };
    const Case cases[] = {
        {"[1,]", 1, 4},
        {"{\n  \"a\": 1,\n  \"b\" 2\n}", 3, 7},
        {"{\"a\": 1", 1, 8},         // cut short: position is the end of the text
        {"", 1, 1},                  // empty document
        {"{\"a\": 1}\n\n  x", 3, 3}, // text after the document
        {"{\"a\": 1} {}", 1, 10},
        {"[1]]", 1, 4},
        {"[1e400]", 1, 6},                                               // number too large for a double
        {"[\"99999999999999999999\",\n 1, 99999999999999999999]", 2, 5}, // integer beyond 64 bits
        {"[-9223372036854775809]", 1, 2},
    };
    for (const Case& c : cases) {
        const input::json::Error_position e = parseError(c.text);
        EXPECT_EQ(e.line_, c.line) << c.text;
        EXPECT_EQ(e.column_, c.column) << c.text;
        EXPECT_FALSE(e.reason_.empty());
        // The parser library's own exception tag must not leak into the reason.
        EXPECT_EQ(e.reason_.find("[json.exception"), std::string::npos) << e.reason_;
    }
    // An integer that no 64-bit kind holds is not taken for a real.
    EXPECT_EQ(parseError("[18446744073709551616]").reason_, "number overflow parsing '18446744073709551616'");
    // One less than the number just refused: 2^64 - 1 is the largest integer accepted.
    EXPECT_EQ(parse("18446744073709551615").get_uint64(), 18446744073709551615u);
}

TEST(JsonValue, BlankTextAroundTheDocumentIsAccepted)
{
    EXPECT_EQ(parse(" \n\t{\"a\": [1]} \r\n ").get_obj().size(), 1u);
    EXPECT_EQ(parse("{}").get_obj().size(), 0u);
}

TEST(JsonValue, NestingDepthIsLimited)
{
    const std::string deepest =
        std::string(input::json::maxNestingDepth, '[') + std::string(input::json::maxNestingDepth, ']');
    // A document nested exactly to the limit still parses, so the limit is inclusive.
    EXPECT_EQ(parse(deepest).type(), input::json::array_type);

    // One level more: the offending bracket is the first one past the limit, on line 2.
    const std::string tooDeep = "{\"x\":\n" + std::string(input::json::maxNestingDepth, '[') +
                                std::string(input::json::maxNestingDepth, ']') + "}";
    const input::json::Error_position e = parseError(tooDeep);
    EXPECT_EQ(e.line_, 2u);
    EXPECT_EQ(e.column_, input::json::maxNestingDepth);
    EXPECT_NE(e.reason_.find("512"), std::string::npos);

    // Brackets inside strings do not count.
    const std::string quoted = "[\"" + std::string(2000, '[') + "\"]";
    EXPECT_EQ(parse(quoted).get_array()[0].get_str().size(), 2000u);
}

TEST(JsonValue, StreamReaderReadsTheWholeStream)
{
    std::istringstream good("{\"a\": \"\\u00e9\"}");
    Value value;
    input::json::read_stream_or_throw(good, value);
    // The document spells the character as an escape, and the value holds its UTF-8 form, the two
    // bytes c3 a9.
    EXPECT_EQ(value.get_obj()[0].value_.get_str(), "\xc3\xa9");

    std::istringstream trailing("[1] 2");
    EXPECT_THROW(input::json::read_stream_or_throw(trailing, value), input::json::Error_position);
    // The value held an object from the read above, so null here shows that a failed read resets
    // it.
    EXPECT_TRUE(value.is_null());

    // A NUL byte ends nothing: the text after it is trailing text like any other.
    for (const std::string text : {std::string("[1]\0 2", 6), std::string("[1]\n\0", 5)}) {
        // The texts are built with explicit lengths, 6 and 5. Without them the string would end at
        // the NUL and leave a valid document, and nothing would be thrown.
        std::istringstream afterNul(text);
        EXPECT_THROW(input::json::read_stream_or_throw(afterNul, value), input::json::Error_position);
        EXPECT_TRUE(value.is_null());
    }
}
