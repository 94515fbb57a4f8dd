/*
 * Collects raw device events into per-frame state and answers queries about keys, named axes,
 * named buttons and touches. A frame starts with beginFrame, which drops the one-frame facts
 * (presses, releases, mouse movement, ended touches); devices then report through the setters, and
 * game code reads the result. Held keys, stick values and overrides persist between frames, so a
 * device reports only changes. Named axes and buttons are looked up in a configuration that starts
 * with built-in entries and can be replaced from a JSON file. The static Input functions forward
 * to the state that belongs to the current engine.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>

#include "engine/core/EngineCore.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/data/Json.h"

namespace sb {

std::optional<GamepadAxis> gamepadAxisFromName(std::string_view name) {
    // The order must match GamepadAxis, since the index found here is cast straight to the enum:
    // "LeftY" sits at index 2 and gives GamepadAxis::LeftY.
    static const char* names[] = {"", "LeftX", "LeftY", "RightX", "RightY", "LeftTrigger", "RightTrigger"};
    // Starts at 1 so that no name can select None.
    for (int i = 1; i < int(GamepadAxis::Count); ++i)
        if (name == names[i]) return GamepadAxis(i);
    return std::nullopt;
}

// Named lookups work at once, even if loadConfig is never called or fails.
InputState::InputState() { setDefaultConfig(); }

void InputState::setDefaultConfig() {
    using K = KeyCode;
    axes_.clear();
    buttons_.clear();
    auto named = [](const char* name) {
        AxisConfig a;
        a.name = name;
        return a;
    };
    AxisConfig h = named("Horizontal");
    h.positive = {K::D, K::RightArrow};
    h.negative = {K::A, K::LeftArrow};
    h.gamepadAxis = GamepadAxis::LeftX;
    AxisConfig v = named("Vertical");
    v.positive = {K::W, K::UpArrow};
    v.negative = {K::S, K::DownArrow};
    v.gamepadAxis = GamepadAxis::LeftY;
    AxisConfig mx = named("Mouse X");
    // An index into mouseDelta_: 0 for x, 1 for y. The default of -1 means the axis ignores the
    // mouse.
    mx.mouseAxis = 0;
    mx.gamepadAxis = GamepadAxis::RightX;
    mx.deadZone = 0.15f;
    AxisConfig my = named("Mouse Y");
    my.mouseAxis = 1;
    my.gamepadAxis = GamepadAxis::RightY;
    my.deadZone = 0.15f;
    axes_ = {h, v, mx, my};
    // GamepadButton0 serves both Fire1 and Submit, so one press of it raises both.
    buttons_ = {{"Fire1", {K::LeftControl, K::Mouse0, K::GamepadButton0}}, {"Submit", {K::Return, K::GamepadButton0}},
                {"Cancel", {K::Escape, K::GamepadButton1}}};
}

// Everything is parsed into local lists first. An error anywhere leaves through the catch and
// becomes the returned message, with axes_ and buttons_ still as they were.
std::string InputState::loadConfig(const std::string& file) {
    std::string text;
    if (auto error = files::read(file, text); !error.empty()) return file + ": " + error;
    try {
        Json j = parseJson(text);
        std::vector<AxisConfig> axes;
        std::vector<ButtonConfig> buttons;
        auto keys = [&](const Json& list, const std::string& where) {
            std::vector<KeyCode> out;
            if (!list.is_array()) throw std::runtime_error(where + ": expected a list of key names");
            for (auto& k : list) {
                auto key = k.is_string() ? keyFromName(k.get<std::string>()) : std::nullopt;
                if (!key) throw std::runtime_error(where + ": unknown key " + k.dump());
                out.push_back(*key);
            }
            return out;
        };
        for (auto& a : j.at("axes")) {
            AxisConfig c;
            c.name = a.at("name").get<std::string>();
            std::string where = "axis \"" + c.name + "\"";
            // Fields left out of the file keep the AxisConfig defaults. An unknown field stops the
            // load, so a misspelt one is reported instead of silently ignored.
            for (auto& [k, value] : a.items()) {
                if (k == "name") continue;
                else if (k == "positive") c.positive = keys(value, where + " positive");
                else if (k == "negative") c.negative = keys(value, where + " negative");
                else if (k == "mouse") {
                    std::string m = value.get<std::string>();
                    if (m != "x" && m != "y") throw std::runtime_error(where + ": mouse must be \"x\" or \"y\"");
                    c.mouseAxis = m == "x" ? 0 : 1;
                } else if (k == "mouseScale") c.mouseScale = value.get<float>();
                else if (k == "gamepadAxis") {
                    std::string g = value.get<std::string>();
                    auto axis = gamepadAxisFromName(g);
                    if (!axis) throw std::runtime_error(where + ": unknown gamepad axis \"" + g + "\"");
                    c.gamepadAxis = *axis;
                } else if (k == "gamepadScale") c.gamepadScale = value.get<float>();
                else if (k == "deadZone") c.deadZone = value.get<float>();
                else throw std::runtime_error(where + ": unknown field \"" + k + "\"");
            }
            axes.push_back(std::move(c));
        }
        for (auto& b : j.at("buttons")) {
            ButtonConfig c;
            c.name = b.at("name").get<std::string>();
            c.keys = keys(b.at("keys"), "button \"" + c.name + "\"");
            buttons.push_back(std::move(c));
        }
        // Reached only when both lists parsed in full, so axes and buttons are replaced together.
        axes_ = std::move(axes);
        buttons_ = std::move(buttons);
    } catch (const std::exception& e) {
        return file + ": " + e.what();
    }
    return {};
}

// Must run before the devices report for the frame: any press, release or mouse movement recorded
// earlier is wiped here. held_ is left alone, so a key stays down until its up event.
void InputState::beginFrame() {
    wentToBackground_ = false;
    pressed_.reset();
    released_.reset();
    mouseDelta_ = Vec2(0);
    buttonOverridePressed_.clear();
    buttonOverrideReleased_.clear();
    // Ended touches were visible for one frame and go now. This has to come before the loop below,
    // which would otherwise turn them back into Stationary ones.
    touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                  [](const Touch& t) {
                                      return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
                                  }),
                   touches_.end());
    for (auto& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vec2(0);
    }
}

void InputState::setInForeground(bool inForeground) {
    // Only the change from front to back raises the flag. It then stays up until beginFrame, even
    // if the game returns to the front within the same frame.
    if (inForeground_ && !inForeground) wentToBackground_ = true;
    inForeground_ = inForeground;
}

void InputState::setKey(KeyCode key, bool down) {
    size_t i = size_t(key);
    // A negative key becomes a huge size_t in the cast, so this one comparison covers both ends of
    // the range.
    if (i >= size_t(kKeyCount) || key == KeyCode::None) return;
    // Compared with held_ before it changes, so repeated down events from a held key give a single
    // press. Down and up within one frame set both pressed_ and released_, and a quick tap is not
    // lost.
    if (down && !held_[i]) pressed_[i] = true;
    if (!down && held_[i]) released_[i] = true;
    held_[i] = down;
}

void InputState::addMouseDelta(Vec2 pixels) { mouseDelta_ += pixels; }
void InputState::setPointerPosition(Vec2 pixels) { pointer_ = pixels; }
void InputState::setGamepadAxis(GamepadAxis axis, float value) { pad_[size_t(axis)] = std::clamp(value, -1.0f, 1.0f); }
void InputState::setScreenSize(int width, int height) {
    // A reported size of 0 is stored as 1, so dividing by either dimension cannot divide by zero.
    width_ = std::max(1, width);
    height_ = std::max(1, height);
}

// A second down for a finger that is already on the screen counts as a move. An Ended entry does
// not stand in the way, so a finger that lifts and lands again within one frame gets a new entry
// beside the old one.
void InputState::touchDown(int fingerId, Vec2 position) {
    for (auto& t : touches_)
        if (t.fingerId == fingerId && t.phase != TouchPhase::Ended) {
            touchMove(fingerId, position);
            return;
        }
    touches_.push_back({fingerId, position, Vec2(0), TouchPhase::Began});
}

void InputState::touchMove(int fingerId, Vec2 position) {
    for (auto& t : touches_)
        if (t.fingerId == fingerId && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) {
            // Adds up over several moves in a frame: from x 10 to 14 and then to 20 gives 4 + 6 =
            // 10.
            t.deltaPosition += position - t.position;
            t.position = position;
            // A touch that began this frame stays Began even if it also moves, so readers do not
            // miss its start.
            if (t.phase != TouchPhase::Began) t.phase = TouchPhase::Moved;
            return;
        }
}

void InputState::touchUp(int fingerId, Vec2 position) {
    for (auto& t : touches_)
        if (t.fingerId == fingerId && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) {
            t.deltaPosition += position - t.position;
            t.position = position;
            // The entry stays in the list so that this frame's readers see the end; the next
            // beginFrame removes it.
            t.phase = TouchPhase::Ended;
            return;
        }
}

void InputState::setAxisOverride(const std::string& name, float value) {
    if (!findAxis(name)) Log::error("input: unknown axis \"" + name + "\"");
    axisOverrides_[name] = value;
}

void InputState::setButtonOverride(const std::string& name, bool down) {
    if (!findButton(name)) Log::error("input: unknown button \"" + name + "\"");
    // Read before the override is stored, or it would already reflect the new value. It includes
    // real keys, so overriding a button to down while its key is held makes no second press.
    bool was = button(name);
    buttonOverrides_[name] = down;
    if (down && !was) buttonOverridePressed_[name] = true;
    if (!down && was) buttonOverrideReleased_[name] = true;
}

const AxisConfig* InputState::findAxis(std::string_view name) const {
    // With duplicate names the first entry wins. The pointer is valid only until the configuration
    // is replaced.
    for (auto& a : axes_)
        if (a.name == name) return &a;
    return nullptr;
}

const ButtonConfig* InputState::findButton(std::string_view name) const {
    for (auto& b : buttons_)
        if (b.name == name) return &b;
    return nullptr;
}

float InputState::axis(std::string_view name) const {
    const AxisConfig* a = findAxis(name);
    if (!a) {
        // Axes are usually read every frame, so each unknown name is logged once. The map is
        // mutable because this query is const.
        if (!reportedUnknown_.count(name)) {
            reportedUnknown_[std::string(name)] = true;
            Log::error("input: unknown axis \"" + std::string(name) + "\"");
        }
        return 0;
    }
    // Of all sources, the one with the largest magnitude wins.
    float best = 0;
    auto consider = [&](float v) {
        // The comparison is strict, so on equal magnitudes the source considered first stays:
        // keys, then gamepad, mouse and override.
        if (std::fabs(v) > std::fabs(best)) best = v;
    };
    float keys = 0;
    for (KeyCode k : a->positive)
        if (key(k)) keys = 1;
    // One positive and one negative key cancel to 0. Two negative keys sum to -2, which the clamp
    // below brings back to -1.
    for (KeyCode k : a->negative)
        if (key(k)) keys -= 1;
    consider(std::clamp(keys, -1.0f, 1.0f));
    if (a->gamepadAxis != GamepadAxis::None) {
        float v = pad_[size_t(a->gamepadAxis)];
        if (std::fabs(v) < a->deadZone) v = 0;
        else v = std::copysign((std::fabs(v) - a->deadZone) / (1 - a->deadZone), v);
        consider(v * a->gamepadScale);
    }
    // Not clamped: 30 pixels at the default scale of 0.1 give 3, which beats a held key's 1.
    if (a->mouseAxis >= 0) consider(mouseDelta_[a->mouseAxis] * a->mouseScale);
    // An override competes like any other source, so a value of 0.5 loses to a held key's 1.
    if (auto it = axisOverrides_.find(name); it != axisOverrides_.end()) consider(it->second);
    return best;
}

bool InputState::button(std::string_view name) const {
    // An override can only hold a button down. One set to false falls through to the real keys.
    if (auto it = buttonOverrides_.find(name); it != buttonOverrides_.end() && it->second) return true;
    const ButtonConfig* b = findButton(name);
    if (!b) return false;
    for (KeyCode k : b->keys)
        if (key(k)) return true;
    return false;
}

bool InputState::buttonDown(std::string_view name) const {
    if (buttonOverridePressed_.count(name)) return true;
    const ButtonConfig* b = findButton(name);
    if (!b) return false;
    // Works per key: pressing a second key of the button reports a press even while the first is
    // still held.
    for (KeyCode k : b->keys)
        if (keyDown(k)) return true;
    return false;
}

bool InputState::buttonUp(std::string_view name) const {
    if (buttonOverrideReleased_.count(name)) return true;
    const ButtonConfig* b = findButton(name);
    if (!b) return false;
    for (KeyCode k : b->keys)
        if (keyUp(k)) return true;
    return false;
}

InputState& InputState::of(EngineCore& engine) { return engine.parts().get<InputState>(); }

// Looked up on each call, so the static functions follow whichever engine is current.
static InputState& state() { return InputState::of(EngineCore::current()); }

bool Input::getKey(KeyCode key) { return state().key(key); }
bool Input::getKeyDown(KeyCode key) { return state().keyDown(key); }
bool Input::getKeyUp(KeyCode key) { return state().keyUp(key); }
float Input::getAxis(std::string_view name) { return state().axis(name); }
bool Input::getButton(std::string_view name) { return state().button(name); }
bool Input::getButtonDown(std::string_view name) { return state().buttonDown(name); }
bool Input::getButtonUp(std::string_view name) { return state().buttonUp(name); }
const std::vector<Touch>& Input::touches() { return state().touches(); }
int Input::screenWidth() { return state().screenWidth(); }
int Input::screenHeight() { return state().screenHeight(); }
Vec2 Input::pointerPosition() { return state().pointerPosition(); }
bool Input::wentToBackground() { return state().wentToBackground(); }
bool Input::pointerLocked() { return state().pointerLocked(); }
bool Input::pointerVisible() { return state().pointerVisible(); }
void Input::setPointerLocked(bool locked) { state().setPointerLocked(locked); }
void Input::setPointerVisible(bool visible) { state().setPointerVisible(visible); }
void Input::lockPointer() {
    setPointerLocked(true);
    setPointerVisible(false);
}
void Input::freePointer() {
    setPointerLocked(false);
    setPointerVisible(true);
}

}  // namespace sb
