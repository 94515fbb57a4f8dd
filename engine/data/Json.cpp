/*
 * Words a JSON value's type, article included, to fit messages such as "expected a string, got a
 * list".
 */
#include "engine/data/Json.h"

namespace sb {

std::string jsonKindName(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "a bool";
        // The three number types share one wording, so 3 and 3.5 are described alike.
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float: return "a number";
        case Json::value_t::string: return "a string";
        case Json::value_t::array: return "a list";
        case Json::value_t::object: return "an object";
        default: return "an unreadable value";
    }
}

}  // namespace sb
