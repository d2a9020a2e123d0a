#pragma once

#include <functional>
#include <iosfwd>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>

#include <boost/filesystem/path.hpp>

#include "input/json/JsonValue.h"

namespace units {
class BaseUnit;
}

namespace input::json {

namespace detail {
// Message builders shared by every binder instantiation.
[[noreturn]] void throwUnknownVariable(const std::string& name, const std::string& keyList);
[[noreturn]] void throwWrapped(const std::string& name, const std::invalid_argument& inner);
[[noreturn]] void throwDuplicate(const std::string& name);
[[noreturn]] void throwMissing(const std::string& key);
// The keys a std::runtime_error of a setter (a value of the wrong kind) passed through, outermost
// first; the error itself passes unchanged, so the reader's caller adds the path to its text.
void noteKeyOfFailure(const std::string& name);
} // namespace detail

// The key path the last std::runtime_error of a binder passed through ("a.b.c"), then forgotten.
std::string takeKeyPathOfFailure();

// Table of keys for one JSON object: each member's value goes to the setter bound to its
// name, in document order. Unbound, repeated and missing required keys are errors, and an
// std::invalid_argument from a setter is prefixed with the member's name.
template <class T>
class JsonBinder {
public:
    using Setter = std::function<void(T&, const input::json::Value&)>;

    struct Binding {
        Setter setter;
        bool required = false;
        bool seen = false;
    };

    JsonBinder() = default;
    // For a record whose binder binds its own keys around the path of the file it reads
    // (the kernel configuration); defined only for such records.
    explicit JsonBinder(const boost::filesystem::path& file);
    virtual ~JsonBinder() = default;

    // A key bound twice keeps its first binding.
    void bind(std::string key, bool required, Setter setter)
    {
        bindings.emplace(std::move(key), Binding{std::move(setter), required, false});
    }

    void parse(T& record, const input::json::Object& object)
    {
        for (const input::json::Pair& member : object) {
            // Only the key lookup may report an unknown variable; a setter's own
            // std::out_of_range passes through as it is.
            const auto it = bindings.find(member.name_);
            if (it == bindings.end())
                detail::throwUnknownVariable(member.name_, keyList());
            Binding& binding = it->second;
            try {
                if (binding.seen)
                    detail::throwDuplicate(member.name_);
                binding.setter(record, member.value_);
                binding.seen = true;
            } catch (const std::invalid_argument& e) {
                detail::throwWrapped(member.name_, e);
            } catch (const std::runtime_error&) {
                detail::noteKeyOfFailure(member.name_);
                throw;
            }
        }
        for (const auto& [key, binding] : bindings) {
            if (binding.required && !binding.seen)
                detail::throwMissing(key);
        }
    }

private:
    std::string keyList() const
    {
        std::string list;
        for (const auto& entry : bindings)
            list += entry.first + " ";
        return list;
    }

    std::map<std::string, Binding> bindings;
};

// Reads one JSON document from the stream into value (null first). Malformed text is logged
// and raised as std::ios_base::failure "error parsing json, line l col c \"reason\"".
void readJsonValue(input::json::Value& value, std::istream& stream);

// Reads {"value": number, "unit": text} into the unit object, converted to SI.
void readValueWithUnit(const input::json::Object& object, units::BaseUnit& unit);

} // namespace input::json
