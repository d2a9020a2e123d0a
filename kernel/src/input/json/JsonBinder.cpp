/*
 * Holds the part of the key binder that does not depend on the record type, and two readers that
 * use it. While a wrong-kind error unwinds, each enclosing binder puts its own key in front of a
 * per-thread path, and whoever catches the error takes that path, which also empties it. Stream
 * reading turns a parser position into a logged stream failure.
 */
#include "input/json/JsonBinder.h"

#include <ios>
#include <istream>
#include <system_error>
#include <tuple>

#include "core/logging/LogService.h"
#include "units/BaseUnit.h"

namespace input::json {

namespace detail {

void throwUnknownVariable(const std::string& name, const std::string& keyList)
{
    throw std::invalid_argument("unknown variable '" + name + "', expected { " + keyList + "}");
}

void throwWrapped(const std::string& name, const std::invalid_argument& inner)
{
    throw std::invalid_argument("invalid '" + name + "' object\n" + inner.what());
}

void throwDuplicate(const std::string& name) { throw std::invalid_argument("duplicate object '" + name + "'"); }

void throwMissing(const std::string& key) { throw std::invalid_argument("missing object '" + key + "'"); }

namespace {
thread_local std::string keyPathOfFailure;
}

void noteKeyOfFailure(const std::string& name)
{
    // Called from the innermost binder outwards, so each later name goes in front: "c", then
    // "b.c", then "a.b.c".
    keyPathOfFailure = keyPathOfFailure.empty() ? name : name + "." + keyPathOfFailure;
}

} // namespace detail

std::string takeKeyPathOfFailure()
{
    std::string path;
    // The swap leaves the stored path empty; a path that stayed behind would become the tail of
    // the next failure's path on this thread.
    path.swap(detail::keyPathOfFailure);
    return path;
}

void readJsonValue(input::json::Value& value, std::istream& stream)
{
    value = input::json::Value();
    try {
        input::json::read_stream_or_throw(stream, value);
    } catch (const input::json::Error_position& e) {
        const std::string message = "error parsing json, line " + std::to_string(e.line_) + " col " +
                                    std::to_string(e.column_) + " \"" + e.reason_ + "\"";
        logging::LogService::log("caught exception: " + message);
        throw std::ios_base::failure(message, std::io_errc::stream);
    }
}

void readValueWithUnit(const input::json::Object& object, units::BaseUnit& unit)
{
    // Both keys are required, so the initial zero and empty text never reach the unit object.
    std::tuple<double, std::string> given{0.0, std::string()};
    JsonBinder<std::tuple<double, std::string>> binder;
    binder.bind("value", true,
                [](std::tuple<double, std::string>& t, const input::json::Value& v) { std::get<0>(t) = v.get_real(); });
    binder.bind("unit", true,
                [](std::tuple<double, std::string>& t, const input::json::Value& v) { std::get<1>(t) = v.get_str(); });
    binder.parse(given, object);
    // Converted outside the scratch binder, so only the enclosing binders wrap its error.
    unit.setValue(std::get<0>(given), std::get<1>(given));
}

} // namespace input::json
