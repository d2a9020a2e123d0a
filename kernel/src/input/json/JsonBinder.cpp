#include "input/json/JsonBinder.h"

#include <ios>
#include <istream>
#include <system_error>
#include <tuple>

#include "core/logging/LogService.h"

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

void throwDuplicate(const std::string& name)
{
    throw std::invalid_argument("duplicate object '" + name + "'");
}

void throwMissing(const std::string& key)
{
    throw std::invalid_argument("missing object '" + key + "'");
}

}  // namespace detail

void readJsonValue(json_spirit::Value& value, std::istream& stream)
{
    value = json_spirit::Value();
    try {
        json_spirit::read_stream_or_throw(stream, value);
    } catch (const json_spirit::Error_position& e) {
        const std::string message = "error parsing json, line " + std::to_string(e.line_) + " col " +
                                    std::to_string(e.column_) + " \"" + e.reason_ + "\"";
        logging::LogService::log("caught exception: " + message);
        throw std::ios_base::failure(message, std::io_errc::stream);
    }
}

}  // namespace input::json
