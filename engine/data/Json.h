#pragma once
// Scene, template and preference files are JSON; key order is kept so dumps compare line by line.
#include <nlohmann/json.hpp>

namespace sb {
using Json = nlohmann::ordered_json;

// Parses text with comments allowed; throws Json::parse_error.
Json parseJson(const std::string& text);
// The JSON type of a value in words ("a number", "a string").
std::string jsonKindName(const Json& value);
}  // namespace sb
