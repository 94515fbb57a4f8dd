// Input scripts of any shape must parse or be refused with a line number, never crash.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/input/ScriptedInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<sb::InputEvent> events;
    (void)sb::ScriptedInput::parse(text, "fuzz", events);
    return 0;
}
