/*
 * Turns JSON text into a tree of typed values and reads those values back with checks on kind and
 * range. The text runs through a SAX parser, and a builder hangs each event's value under the
 * innermost open container, which keeps member order and repeated names. When either of them stops
 * early, the target is reset to null and the text is walked again to find line and column. Typed
 * reads raise std::runtime_error for a wrong kind and std::invalid_argument for an integer that
 * does not fit, a difference the key binder relies on.
 */
#include "input/json/JsonValue.h"

#include <istream>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string_view>

#include <nlohmann/json.hpp>

namespace input::json {

const char* valueTypeName(Value_type type)
{
    switch (type) {
    case obj_type: return "Object";
    case array_type: return "Array";
    case str_type: return "string";
    case bool_type: return "boolean";
    case int_type: return "integer";
    case real_type: return "real";
    case null_type: return "null";
    }
    // Reached only when type holds none of the enumerators.
    return "null";
}

Value::Value(const Object& object) : data(object) {}
Value::Value(Object&& object) : data(std::move(object)) {}
Value::Value(const Array& array) : data(array) {}
Value::Value(Array&& array) : data(std::move(array)) {}
Value::Value(const std::string& text) : data(text) {}
Value::Value(std::string&& text) : data(std::move(text)) {}
// The explicit std::string settles which alternative is held, since a bare pointer also converts
// to bool.
Value::Value(const char* text) : data(std::string(text)) {}
Value::Value(bool flag) : data(flag) {}
Value::Value(int number) : data(static_cast<std::int64_t>(number)) {}
Value::Value(std::int64_t number) : data(number) {}
// Gives each integer one form, because operator== also compares which alternative is held: 5 is
// equal whether it arrived signed or unsigned. The first number that stays unsigned is
// 9223372036854775808.
Value::Value(std::uint64_t number)
{
    // Only integers above the int64 range are held unsigned.
    if (number <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        data = static_cast<std::int64_t>(number);
    else
        data = number;
}
Value::Value(double number) : data(number) {}

Value_type Value::type() const
{
    // The numbers are the positions of the alternatives in the declaration of data, so a change of
    // order there must be repeated here. Both integer alternatives report the same kind.
    switch (data.index()) {
    case 0: return null_type;
    case 1: return obj_type;
    case 2: return array_type;
    case 3: return str_type;
    case 4: return bool_type;
    case 5:
    case 6: return int_type;
    default: return real_type;
    }
}

void Value::throwWrongType(Value_type expected) const
{
    throw std::runtime_error(std::string("get_value< ") + valueTypeName(expected) + " > called on " +
                             valueTypeName(type()) + " Value");
}

std::string Value::integerText() const
{
    if (const auto* u = std::get_if<std::uint64_t>(&data))
        return std::to_string(*u);
    // The value must hold an integer here; for another kind std::get throws
    // std::bad_variant_access.
    return std::to_string(std::get<std::int64_t>(data));
}

const Object& Value::get_obj() const
{
    if (const auto* p = std::get_if<Object>(&data))
        return *p;
    throwWrongType(obj_type);
}

Object& Value::get_obj()
{
    if (auto* p = std::get_if<Object>(&data))
        return *p;
    throwWrongType(obj_type);
}

const Array& Value::get_array() const
{
    if (const auto* p = std::get_if<Array>(&data))
        return *p;
    throwWrongType(array_type);
}

Array& Value::get_array()
{
    if (auto* p = std::get_if<Array>(&data))
        return *p;
    throwWrongType(array_type);
}

const std::string& Value::get_str() const
{
    if (const auto* p = std::get_if<std::string>(&data))
        return *p;
    throwWrongType(str_type);
}

bool Value::get_bool() const
{
    if (const auto* p = std::get_if<bool>(&data))
        return *p;
    throwWrongType(bool_type);
}

std::int64_t Value::get_int64() const
{
    if (const auto* p = std::get_if<std::int64_t>(&data))
        return *p;
    // A value held unsigned is still an integer, so it is reported as out of range and not as a
    // wrong kind.
    if (is_uint64())
        throw std::invalid_argument("integer value (" + integerText() + ") out of range for a 64-bit integer");
    throwWrongType(int_type);
}

std::uint64_t Value::get_uint64() const
{
    if (const auto* u = std::get_if<std::uint64_t>(&data))
        return *u;
    // Values held unsigned have already returned, so the only error get_int64 can raise here is
    // the one for a wrong kind.
    const std::int64_t v = get_int64();
    if (v < 0)
        throw std::invalid_argument("integer value (" + integerText() + ") out of range for an unsigned integer");
    return static_cast<std::uint64_t>(v);
}

int Value::get_int() const
{
    // The kind is settled first, so whatever reaches the last throw is an integer that integerText
    // can print.
    if (type() != int_type)
        throwWrongType(int_type);
    // A value held unsigned lies above the int64 range, so it goes straight to the range error.
    if (!is_uint64()) {
        const std::int64_t v = std::get<std::int64_t>(data);
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
            return static_cast<int>(v);
    }
    throw std::invalid_argument("integer value (" + integerText() + ") out of range for a 32-bit integer");
}

unsigned Value::get_uint() const
{
    if (type() != int_type)
        throwWrongType(int_type);
    if (!is_uint64()) {
        const std::int64_t v = std::get<std::int64_t>(data);
        // Accepts 0 to 4294967295 where unsigned has 32 bits; -1 and 4294967296 fall through to
        // the range error.
        if (v >= 0 && v <= static_cast<std::int64_t>(std::numeric_limits<unsigned>::max()))
            return static_cast<unsigned>(v);
    }
    throw std::invalid_argument("integer value (" + integerText() + ") out of range for an unsigned 32-bit integer");
}

double Value::get_real() const
{
    if (const auto* p = std::get_if<double>(&data))
        return *p;
    // Lets "1" stand where a real is expected. Integers beyond 2^53 may be rounded by the
    // conversion.
    if (const auto* p = std::get_if<std::int64_t>(&data))
        return static_cast<double>(*p);
    if (const auto* p = std::get_if<std::uint64_t>(&data))
        return static_cast<double>(*p);
    throwWrongType(real_type);
}

// Kinds must match as well as contents: the integer 1 and the real 1.0 are different.
bool Value::operator==(const Value& other) const { return data == other.data; }

namespace {

// Builds our tree from the parser's events.
class TreeBuilder : public nlohmann::json_sax<nlohmann::json> {
public:
    explicit TreeBuilder(Value& root) : root(root) {}

    bool null() override { return put(Value()); }
    bool boolean(bool val) override { return put(Value(val)); }
    bool number_integer(number_integer_t val) override { return put(Value(static_cast<std::int64_t>(val))); }
    bool number_unsigned(number_unsigned_t val) override { return put(Value(static_cast<std::uint64_t>(val))); }
    bool number_float(number_float_t val, const string_t& text) override
    {
        // The parser falls back to a double for an integer beyond 64 bits; written without
        // fraction or exponent it is no real, and no integer we can hold.
        if (text.find_first_of(".eE") == std::string::npos) {
            // 18446744073709551616, one above the uint64 range, arrives here as a double. Its text
            // is kept so that the number can be found again and quoted; returning false ends the
            // parse without a parse_error event.
            overflowingInteger = text;
            return false;
        }
        return put(Value(static_cast<double>(val)));
    }
    bool string(string_t& val) override { return put(Value(std::move(val))); }
    bool binary(binary_t&) override { return false; }

    bool start_object(std::size_t) override { return open(Value(Object())); }
    bool key(string_t& val) override
    {
        // Kept until the value arrives, when add moves it into the new member. A nested object's
        // keys cannot overwrite it, because the container is added under its key before its own
        // members are read.
        pendingKey = std::move(val);
        return true;
    }
    bool end_object() override
    {
        open_.pop_back();
        return true;
    }
    bool start_array(std::size_t) override { return open(Value(Array())); }
    bool end_array() override
    {
        open_.pop_back();
        return true;
    }

    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) override
    {
        // A count of characters read, not an index; read_string_or_throw turns it into an offset.
        errorPosition = position;
        errorReason = ex.what();
        return false;
    }

    // These fields tell read_string_or_throw why the parse stopped: too deep, an integer too
    // large, or, with neither set, an error from the parser itself.
    bool tooDeep = false;
    std::string overflowingInteger;
    std::size_t errorPosition = 0;
    std::string errorReason;

private:
    bool put(Value&& value) { return add(std::move(value)) != nullptr; }

    // Stores the value under the innermost open container, or as the root when none is open, and
    // returns its address inside the tree. open needs that address; put only checks that it is not
    // null.
    Value* add(Value&& value)
    {
        if (open_.empty()) {
            root = std::move(value);
            return &root;
        }
        Value& parent = *open_.back();
        if (parent.type() == obj_type) {
            Object& members = parent.get_obj();
            members.emplace_back(std::move(pendingKey), std::move(value));
            return &members.back().value_;
        }
        Array& elements = parent.get_array();
        elements.push_back(std::move(value));
        return &elements.back();
    }

    bool open(Value&& container)
    {
        // With a limit of 512, the 513th nested container is refused before it is added to the
        // tree.
        if (open_.size() >= maxNestingDepth) {
            tooDeep = true;
            return false;
        }
        // The parent only grows when this container is closed, so the pointer stays valid.
        open_.push_back(add(std::move(container)));
        return true;
    }

    Value& root;
    // Containers from the root down to the innermost open one. The pointers refer to values the
    // tree owns.
    std::vector<Value*> open_;
    std::string pendingKey;
};

// Follows a JSON text character by character and tells which characters belong to a string.
class StringTracker {
public:
    // True when c is part of a string literal, its quotes included.
    bool consume(char c)
    {
        // In "a\"b" the backslash sets escaped_, so the quote after it is taken as content and
        // only the last one closes the string. After a double backslash the flag is clear again,
        // and a following quote does close.
        if (inString_) {
            if (escaped_)
                escaped_ = false;
            else if (c == '\\')
                escaped_ = true;
            else if (c == '"')
                inString_ = false;
            return true;
        }
        if (c == '"')
            inString_ = true;
        return inString_;
    }

private:
    bool inString_ = false;
    bool escaped_ = false;
};

// Byte offset of the opening bracket that goes past the nesting limit.
std::size_t offsetOfTooDeep(const std::string& text)
{
    // Counts as the builder does, so both stop at the same bracket. The text before that bracket
    // has already been parsed, so a closing bracket cannot take the count below zero.
    unsigned depth = 0;
    StringTracker strings;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (strings.consume(c))
            continue;
        if (c == '{' || c == '[') {
            if (++depth > maxNestingDepth)
                return i;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return text.size();
}

// Byte offset of the first number token outside strings that reads as token.
std::size_t offsetOfNumber(const std::string& text, const std::string& token)
{
    StringTracker strings;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (strings.consume(c))
            continue;
        if (c == '-' || (c >= '0' && c <= '9')) {
            constexpr std::string_view numberChars = "+-.eE0123456789";
            std::size_t end = i;
            while (end < text.size() && numberChars.find(text[end]) != std::string_view::npos)
                ++end;
            // Whole tokens are compared, so the digits are not found inside a longer number. In
            // "[1, 18446744073709551616]" the token "1" is passed over and offset 4 is returned.
            if (text.compare(i, end - i, token) == 0)
                return i;
            // end is at least i + 1, since c is itself a number character; the loop's own
            // increment then moves on to the first character after the token.
            i = end - 1;
        }
    }
    return text.size();
}

// The parser's own text without its "[json.exception.<kind>] " tag and, for syntax errors,
// without its "parse error at line x, column y: " position (ours is given separately).
std::string reasonText(const std::string& what)
{
    std::string reason = what;
    // rfind with position 0 tests for a prefix only, so the same words further inside a message
    // are left alone.
    if (reason.rfind("[json.exception", 0) == 0) {
        const auto tagEnd = reason.find("] ");
        if (tagEnd != std::string::npos)
            reason.erase(0, tagEnd + 2);
    }
    if (reason.rfind("parse error", 0) == 0) {
        const auto colon = reason.find(": ");
        if (colon != std::string::npos)
            reason.erase(0, colon + 2);
    }
    return reason;
}

Error_position positionOf(const std::string& text, std::size_t offset, std::string reason)
{
    // An error at the end of the input may lie past the last character.
    if (offset > text.size())
        offset = text.size();
    unsigned line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    return Error_position(line, static_cast<unsigned>(offset - lineStart + 1), std::move(reason));
}

} // namespace

void read_string_or_throw(const std::string& text, Value& value)
{
    value = Value();
    TreeBuilder builder(value);
    const bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder);
    // The parser takes a NUL byte for the end of the input: what follows is unread trailing text.
    const std::size_t nul = text.find('\0');
    // A raw NUL inside a string literal already fails the parse, so after a success the first NUL
    // comes after the complete document.
    if (ok && nul != std::string::npos) {
        value = Value();
        throw positionOf(text, nul,
                         "syntax error while parsing value - unexpected NUL character; expected end of input");
    }
    if (ok)
        return;
    // Drops the half-built tree, so a caller that catches the error finds null and not part of a
    // document.
    value = Value();
    // The builder's own stops are looked at first: they set no parser position or reason, so the
    // general case below would point at the start of the text with an empty message.
    if (builder.tooDeep) {
        throw positionOf(text, offsetOfTooDeep(text),
                         "nesting deeper than " + std::to_string(maxNestingDepth) + " levels");
    }
    if (!builder.overflowingInteger.empty()) {
        throw positionOf(text, offsetOfNumber(text, builder.overflowingInteger),
                         "number overflow parsing '" + builder.overflowingInteger + "'");
    }
    // The parser counts the offending character as read.
    const std::size_t offset = builder.errorPosition > 0 ? builder.errorPosition - 1 : 0;
    throw positionOf(text, offset, reasonText(builder.errorReason));
}

void read_stream_or_throw(std::istream& stream, Value& value)
{
    // The whole text is kept because error positions are worked out from it afterwards. Without
    // the extra parentheses this line would declare a function.
    const std::string text((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    read_string_or_throw(text, value);
}

} // namespace input::json
