/*
 * Turns JSON text into an Object, throwing when the root is another kind.
 */
#pragma once

#include <string>

#include "input/json/JsonValue.h"

namespace jsontest {

inline input::json::Object object(const std::string& text)
{
    input::json::Value value;
    input::json::read_string_or_throw(text, value);
    return value.get_obj();
}

} // namespace jsontest
