#pragma once

#include <string>

#include "input/json/JsonValue.h"

namespace jsontest {

inline json_spirit::Object object(const std::string& text)
{
    json_spirit::Value value;
    json_spirit::read_string_or_throw(text, value);
    return value.get_obj();
}

} // namespace jsontest
