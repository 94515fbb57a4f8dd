/*
 * Translates between KeyCode values and their text names through one table, used in both
 * directions. An entry's position is its key's enum value, so strings and enum must keep the same
 * order. A number outside the table becomes "None", while an unknown name gives an empty optional,
 * which the JSON reader reports as a failure.
 */
#include "engine/input/KeyCode.h"

#include <array>

namespace sb {
namespace {
const std::array<const char*, kKeyCount>& names() {
    // Too few strings would still compile and leave null pointers at the end.
    static const std::array<const char*, kKeyCount> n = {
        "None",
        "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T",
        "U", "V", "W", "X", "Y", "Z",
        "Digit0", "Digit1", "Digit2", "Digit3", "Digit4", "Digit5", "Digit6", "Digit7", "Digit8", "Digit9",
        "Space", "Return", "Escape", "Tab", "Backspace", "Delete",
        "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt",
        "UpArrow", "DownArrow", "LeftArrow", "RightArrow",
        "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
        "Mouse0", "Mouse1", "Mouse2",
        "GamepadButton0", "GamepadButton1", "GamepadButton2", "GamepadButton3", "GamepadButton4",
        "GamepadButton5", "GamepadButton6", "GamepadButton7", "GamepadButton8", "GamepadButton9",
        "GamepadButton10", "GamepadButton11", "GamepadButton12", "GamepadButton13",
    };
    return n;
}
}  // namespace

std::string_view keyName(KeyCode key) {
    int i = int(key);
    if (i < 0 || i >= kKeyCount) return "None";
    return names()[size_t(i)];
}

std::optional<KeyCode> keyFromName(std::string_view name) {
    // The match is exact, case included: "W" gives 23, "w" gives nothing.
    for (int i = 0; i < kKeyCount; ++i)
        if (name == names()[size_t(i)]) return KeyCode(i);
    return std::nullopt;
}

void FieldTraits<KeyCode>::read(KeyCode& k, const Json& j, ReadContext& ctx) {
    if (!j.is_string()) ctx.fail("expected a key name, got " + jsonKindName(j));
    auto key = keyFromName(j.get<std::string>());
    if (!key) ctx.fail("unknown key \"" + j.get<std::string>() + "\"");
    // Relies on ctx.fail() not returning.
    k = *key;
}

}  // namespace sb
