#pragma once
// This frame's input: keys held, pressed and released, named axes and buttons (defined in
// content/input.json), gamepad sticks, touches, the screen size, and the pointer's lock and
// visibility. Devices (SDL, the scripted device) feed it at frame step 1.
#include <bitset>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/KeyCode.h"

namespace sb {

class EngineCore;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// Positions in pixels from the bottom-left corner of the screen; y grows upward.
struct Touch {
    int fingerId = 0;
    Vec2 position{0};
    Vec2 deltaPosition{0};  // movement since the last frame
    TouchPhase phase = TouchPhase::Began;
};

enum class GamepadAxis { None, LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };
// "LeftX" ... "RightTrigger", as content/input.json and input scripts name them.
std::optional<GamepadAxis> gamepadAxisFromName(std::string_view name);

struct AxisConfig {
    std::string name;
    std::vector<KeyCode> positive, negative;
    int mouseAxis = -1;          // 0: x, 1: y
    float mouseScale = 0.1f;     // per pixel of movement
    GamepadAxis gamepadAxis = GamepadAxis::None;
    float gamepadScale = 1.0f;
    float deadZone = 0.2f;
};

struct ButtonConfig {
    std::string name;
    std::vector<KeyCode> keys;
};

class InputState {
public:
    InputState();
    // The input state of an engine (the runtime makes it when the engine starts).
    static InputState& of(EngineCore& engine);

    // Reads content/input.json; returns an error message, empty on success. On failure the
    // built-in configuration stays.
    std::string loadConfig(const std::string& file);
    void setDefaultConfig();
    const std::vector<AxisConfig>& axes() const { return axes_; }

    // Devices.
    void beginFrame();
    void setKey(KeyCode key, bool down);
    void addMouseDelta(Vec2 pixels);
    void setPointerPosition(Vec2 pixels);
    void setGamepadAxis(GamepadAxis axis, float value);
    void setGamepadConnected(bool connected) { gamepadConnected_ = connected; }
    void touchDown(int fingerId, Vec2 position);
    void touchMove(int fingerId, Vec2 position);
    void touchUp(int fingerId, Vec2 position);
    void setScreenSize(int width, int height);
    // Whether the game is in front of the player: its window has the focus and is shown, and no
    // other app (a phone call, say) has taken the screen. While it is not, game time stands still.
    void setInForeground(bool inForeground);
    // Holds a named axis or button at a value until set again (scripted runs).
    void setAxisOverride(const std::string& name, float value);
    void setButtonOverride(const std::string& name, bool down);

    // Queries.
    bool key(KeyCode k) const { return held_[size_t(k)]; }
    bool keyDown(KeyCode k) const { return pressed_[size_t(k)]; }
    bool keyUp(KeyCode k) const { return released_[size_t(k)]; }
    float axis(std::string_view name) const;
    bool button(std::string_view name) const;
    bool buttonDown(std::string_view name) const;
    bool buttonUp(std::string_view name) const;
    const std::vector<Touch>& touches() const { return touches_; }
    int screenWidth() const { return width_; }
    int screenHeight() const { return height_; }
    Vec2 pointerPosition() const { return pointer_; }
    Vec2 mouseDelta() const { return mouseDelta_; }
    float gamepadAxis(GamepadAxis axis) const { return pad_[size_t(axis)]; }
    bool gamepadConnected() const { return gamepadConnected_; }

    bool inForeground() const { return inForeground_; }
    // The game left the foreground in this frame's input.
    bool wentToBackground() const { return wentToBackground_; }

    bool pointerLocked() const { return pointerLocked_; }
    bool pointerVisible() const { return pointerVisible_; }
    void setPointerLocked(bool locked) { pointerLocked_ = locked; }
    void setPointerVisible(bool visible) { pointerVisible_ = visible; }

    // Scripted requests, consumed by the systems that serve them.
    void requestClick(std::string path) { clicks_.push_back(std::move(path)); }
    std::vector<std::string> takeClicks() { return std::exchange(clicks_, {}); }
    void requestScreenshot(std::string name) { screenshots_.push_back(std::move(name)); }
    std::vector<std::string> takeScreenshots() { return std::exchange(screenshots_, {}); }

private:
    const AxisConfig* findAxis(std::string_view name) const;
    const ButtonConfig* findButton(std::string_view name) const;

    std::bitset<kKeyCount> held_, pressed_, released_;
    std::vector<AxisConfig> axes_;
    std::vector<ButtonConfig> buttons_;
    std::map<std::string, float, std::less<>> axisOverrides_;
    std::map<std::string, bool, std::less<>> buttonOverrides_, buttonOverridePressed_, buttonOverrideReleased_;
    std::vector<Touch> touches_;
    float pad_[size_t(GamepadAxis::Count)] = {};
    bool gamepadConnected_ = false;
    Vec2 mouseDelta_{0};
    Vec2 pointer_{0};
    int width_ = 1280, height_ = 720;
    bool pointerLocked_ = false;
    bool pointerVisible_ = true;
    bool inForeground_ = true;
    bool wentToBackground_ = false;
    std::vector<std::string> clicks_, screenshots_;
    mutable std::map<std::string, bool, std::less<>> reportedUnknown_;
};

// Game code's view of the engine's input state.
class Input {
public:
    static bool getKey(KeyCode key);
    static bool getKeyDown(KeyCode key);
    static bool getKeyUp(KeyCode key);
    static float getAxis(std::string_view name);
    static bool getButton(std::string_view name);
    static bool getButtonDown(std::string_view name);
    static bool getButtonUp(std::string_view name);
    static const std::vector<Touch>& touches();
    static int screenWidth();
    static int screenHeight();
    static Vec2 pointerPosition();

    // The pointer: locked (captured, relative motion) and visible are separate states.
    // The game left the foreground (focus lost, minimised, sent to the background) in this frame.
    static bool wentToBackground();
    static bool pointerLocked();
    static bool pointerVisible();
    static void setPointerLocked(bool locked);
    static void setPointerVisible(bool visible);
    // Locks and hides, or frees and shows.
    static void lockPointer();
    static void freePointer();
};

}  // namespace sb
