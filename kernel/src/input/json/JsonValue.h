#pragma once

// The JSON value tree every reader of the kernel works on. Members of an object stay in
// document order and repeated names are kept, so the key binder can report duplicates.
// Integers and reals are separate kinds: a number written without fraction or exponent is
// an integer (int64, or uint64 above the int64 range).

#include <cstdint>
#include <iosfwd>
#include <string>
#include <variant>
#include <vector>

namespace input::json {

enum Value_type { obj_type, array_type, str_type, bool_type, int_type, real_type, null_type };

class Value;
struct Pair;

using Object = std::vector<Pair>;
using Array = std::vector<Value>;

// Kind name as the typed-read messages print it ("Object", "Array", "string", ...).
const char* valueTypeName(Value_type type);

class Value {
public:
    Value() = default;
    Value(const Object& object);
    Value(Object&& object);
    Value(const Array& array);
    Value(Array&& array);
    Value(const std::string& text);
    Value(std::string&& text);
    Value(const char* text);
    Value(bool flag);
    Value(int number);
    Value(std::int64_t number);
    Value(std::uint64_t number);
    Value(double number);

    Value_type type() const;
    bool is_null() const { return type() == null_type; }
    // True for an integer above the int64 range.
    bool is_uint64() const { return std::holds_alternative<std::uint64_t>(data); }

    // Typed reads: a value of another kind raises std::runtime_error
    // "get_value< expected > called on actual Value"; get_real also accepts an integer.
    // An integer that does not fit the requested width raises std::invalid_argument.
    const Object& get_obj() const;
    const Array& get_array() const;
    const std::string& get_str() const;
    bool get_bool() const;
    int get_int() const;
    unsigned get_uint() const;
    std::int64_t get_int64() const;
    std::uint64_t get_uint64() const;
    double get_real() const;

    Object& get_obj();
    Array& get_array();

    template <class T>
    T get_value() const;

    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

private:
    [[noreturn]] void throwWrongType(Value_type expected) const;
    // Integer text for the range messages.
    std::string integerText() const;

    // No default member initializer: clang instantiates it while Pair is still incomplete.
    // A default-constructed variant holds its first alternative, null, all the same.
    std::variant<std::nullptr_t, Object, Array, std::string, bool, std::int64_t, std::uint64_t, double> data;
};

struct Pair {
    Pair() = default;
    Pair(std::string name, Value value) : name_(std::move(name)), value_(std::move(value)) {}
    bool operator==(const Pair& other) const { return name_ == other.name_ && value_ == other.value_; }

    std::string name_;
    Value value_;
};

template <>
inline Object Value::get_value<Object>() const
{
    return get_obj();
}
template <>
inline Array Value::get_value<Array>() const
{
    return get_array();
}
template <>
inline std::string Value::get_value<std::string>() const
{
    return get_str();
}
template <>
inline bool Value::get_value<bool>() const
{
    return get_bool();
}
template <>
inline int Value::get_value<int>() const
{
    return get_int();
}
template <>
inline unsigned Value::get_value<unsigned>() const
{
    return get_uint();
}
template <>
inline std::int64_t Value::get_value<std::int64_t>() const
{
    return get_int64();
}
template <>
inline std::uint64_t Value::get_value<std::uint64_t>() const
{
    return get_uint64();
}
template <>
inline double Value::get_value<double>() const
{
    return get_real();
}

// Malformed text: 1-based line and column of the offending character.
struct Error_position {
    Error_position() = default;
    Error_position(unsigned line, unsigned column, std::string reason)
        : line_(line), column_(column), reason_(std::move(reason))
    {
    }

    unsigned line_ = 0;
    unsigned column_ = 0;
    std::string reason_;
};

// Deepest nesting of objects and arrays a document may have.
constexpr unsigned maxNestingDepth = 512;

// Reads one whole document; anything but white space after it is malformed text.
// Raises Error_position on malformed text.
void read_string_or_throw(const std::string& text, Value& value);
void read_stream_or_throw(std::istream& stream, Value& value);

} // namespace input::json
