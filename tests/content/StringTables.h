#pragma once
// The game's string tables as the content tests read them: entry -> language -> text.
#include <fstream>
#include <sstream>
#include <string>

#include "engine/data/Json.h"

namespace sb::test {

inline Json stringTable(const std::string& name) {
    std::ifstream in(std::string(STILLBREATH_CONTENT_DIR "/locales/") + name + ".json");
    std::stringstream text;
    text << in.rdbuf();
    return parseJson(text.str())["entries"];
}

}  // namespace sb::test
