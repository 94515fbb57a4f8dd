#pragma once
// Scene, template and preference files are JSON; key order is kept so dumps compare line by line.
#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

namespace sb {
using Json = nlohmann::ordered_json;

// Deeper than this, a file is refused: nothing we write nests past a dozen levels, and code that
// walks a value (copying, comparing, writing it out) recurses once per level.
inline constexpr int kMaxJsonDepth = 256;

struct JsonTooDeep : std::runtime_error {
    JsonTooDeep() : std::runtime_error("nested deeper than " + std::to_string(kMaxJsonDepth) + " levels") {}
};

// Parses text with comments allowed into J (Json keeps key order; nlohmann::json sorts keys and
// is quicker for large objects). Throws J::parse_error, or JsonTooDeep.
template <class J>
J parseJsonAs(const std::string& text) {
    auto limit = [](int depth, typename J::parse_event_t event, J&) {
        // `depth` counts the containers already open around this one.
        if ((event == J::parse_event_t::object_start || event == J::parse_event_t::array_start) &&
            depth >= kMaxJsonDepth)
            throw JsonTooDeep();
        return true;
    };
    return J::parse(text, limit, /*allow_exceptions=*/true, /*ignore_comments=*/true);
}
inline Json parseJson(const std::string& text) { return parseJsonAs<Json>(text); }

// The JSON type of a value in words ("a number", "a string").
std::string jsonKindName(const Json& value);
}  // namespace sb
