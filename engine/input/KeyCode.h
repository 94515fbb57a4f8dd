#pragma once
// Keys, mouse buttons and gamepad buttons, by the names that scene files, content/input.json and
// input scripts use ("W", "LeftShift", "Escape", "Mouse0", "GamepadButton3").
#include <optional>
#include <string>
#include <string_view>

#include "engine/data/FieldTraits.h"

namespace sb {

enum class KeyCode : int {
    None = 0,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    Space, Return, Escape, Tab, Backspace, Delete,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Mouse0, Mouse1, Mouse2,
    // Gamepad buttons: 0 south (A), 1 east (B), 2 west (X), 3 north (Y), 4 left shoulder,
    // 5 right shoulder, 6 back, 7 start, 8 left stick, 9 right stick, 10-13 pad up/down/left/right.
    GamepadButton0, GamepadButton1, GamepadButton2, GamepadButton3, GamepadButton4,
    GamepadButton5, GamepadButton6, GamepadButton7, GamepadButton8, GamepadButton9,
    GamepadButton10, GamepadButton11, GamepadButton12, GamepadButton13,
    Count
};

constexpr int kKeyCount = int(KeyCode::Count);
constexpr int kGamepadButtonCount = 14;

std::string_view keyName(KeyCode key);
std::optional<KeyCode> keyFromName(std::string_view name);
inline KeyCode gamepadButton(int index) { return KeyCode(int(KeyCode::GamepadButton0) + index); }

template <>
struct FieldTraits<KeyCode> {
    static const char* kind() { return "key"; }
    static Json write(KeyCode k) { return std::string(keyName(k)); }
    static void read(KeyCode& k, const Json& j, ReadContext& ctx);
};

}  // namespace sb
