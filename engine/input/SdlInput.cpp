/*
 * Turns SDL's event queue into the engine's shared InputState once a frame. pollInput() opens SDL
 * on its first call when the run is not headless, brings the cursor into line with the requested
 * pointer state, then drains the queue through handle(). What the device reports as held is also
 * recorded here, per key, finger and pad, because a lost focus, a lifted finger or an unplugged
 * pad has to be turned into releases later. Window and app events feed three flags that
 * updateForeground() combines into one foreground state.
 */
#include "engine/input/SdlInput.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Window.h"

namespace sb {

// After the window (order 0), so that it finds the window open.
static EngineSystemType<SdlInput> registration(10);

// When open() never succeeded there is nothing to undo. The controllers are closed first, because
// their handles belong to the subsystem that the last call shuts down.
SdlInput::~SdlInput() {
    if (!open_) return;
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad.controller);
    pads_.clear();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
}

// Calling it again once open does nothing. The result is also true when just the event subsystem
// started, so true does not promise that controllers work.
bool SdlInput::open() {
    if (open_) return true;
    // Touches are read as touches: SDL's mouse events made from fingers (and fingers made from
    // the mouse) would count every press twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // Both hints have to be in place before the first event is read.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
        // Without game controllers the keyboard and mouse still work.
        Log::error(std::string("input: game controllers are not available (") + SDL_GetError() + ")");
        // The combined start fails as a whole when controllers cannot start, so events are asked
        // for again by themselves.
        if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
            Log::error(std::string("input: SDL events cannot start (") + SDL_GetError() + ")");
            return false;
        }
    }
    open_ = true;
    // Controllers plugged in before the start arrive as "added" events on the first poll.
    return true;
}

// Scancodes name a key's place on the keyboard, not the letter printed on it, so the mapping does
// not change with the keyboard layout. The three range lines need A to Z, Digit1 to Digit9 and F1
// to F12 to be consecutive in KeyCode as they are in SDL: scancode D is A plus 3, so it becomes
// K::A plus 3.
KeyCode SdlInput::keyFromScancode(int scancode) {
    using K = KeyCode;
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return K(int(K::A) + scancode - SDL_SCANCODE_A);
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) return K(int(K::Digit1) + scancode - SDL_SCANCODE_1);
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) return K(int(K::F1) + scancode - SDL_SCANCODE_F1);
    switch (scancode) {
        // SDL puts 0 after 9, so it falls outside the 1 to 9 range above.
        case SDL_SCANCODE_0: return K::Digit0;
        case SDL_SCANCODE_SPACE: return K::Space;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER: return K::Return;
        case SDL_SCANCODE_ESCAPE:
        case SDL_SCANCODE_AC_BACK: return K::Escape;  // a phone's back button
        case SDL_SCANCODE_TAB: return K::Tab;
        case SDL_SCANCODE_BACKSPACE: return K::Backspace;
        case SDL_SCANCODE_DELETE: return K::Delete;
        case SDL_SCANCODE_LSHIFT: return K::LeftShift;
        case SDL_SCANCODE_RSHIFT: return K::RightShift;
        case SDL_SCANCODE_LCTRL: return K::LeftControl;
        case SDL_SCANCODE_RCTRL: return K::RightControl;
        case SDL_SCANCODE_LALT: return K::LeftAlt;
        case SDL_SCANCODE_RALT: return K::RightAlt;
        case SDL_SCANCODE_UP: return K::UpArrow;
        case SDL_SCANCODE_DOWN: return K::DownArrow;
        case SDL_SCANCODE_LEFT: return K::LeftArrow;
        case SDL_SCANCODE_RIGHT: return K::RightArrow;
        default: return K::None;
    }
}

// The indices are the bit positions in Pad::buttons and the numbers given to gamepadButton(), so a
// change here must match both. A -1 is dropped by setPadButton(). The triggers are missing because
// SDL reports them as axes.
int SdlInput::gamepadButtonIndex(int sdlButton) {
    switch (sdlButton) {
        case SDL_CONTROLLER_BUTTON_A: return 0;
        case SDL_CONTROLLER_BUTTON_B: return 1;
        case SDL_CONTROLLER_BUTTON_X: return 2;
        case SDL_CONTROLLER_BUTTON_Y: return 3;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return 4;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return 5;
        case SDL_CONTROLLER_BUTTON_BACK: return 6;
        case SDL_CONTROLLER_BUTTON_START: return 7;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return 8;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return 9;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return 10;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return 11;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return 12;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return 13;
        default: return -1;
    }
}

// Runs from pollInput() and after a scene load, and keeps trying until a window with graphics is
// there. After that one success, later sizes come from the size event in handle(), and this must
// not overwrite them.
void SdlInput::takeWindowSize() {
    if (windowSizeTaken_) return;
    Window* window = engine().system<Window>();
    if (!window || !window->hasGraphics() || window->isOffscreen()) return;
    windowSizeTaken_ = true;
    InputState::of(engine()).setScreenSize(window->width(), window->height());
}

void SdlInput::pollInput() {
    takeWindowSize();
    if (!tried_) {
        // Set before the attempt, so a failed open() logs its error once instead of every frame. A
        // headless run marks it too, yet a direct open() still works, because the polling below
        // depends on open_ alone.
        tried_ = true;
        if (!engine().options().headless) open();
    }
    if (!open_) return;
    applyPointerState();
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(event);
}

// Flips a window y to the upward direction: with a screen 720 high, y = 20 from the top gives 700.
// It uses the current screen height, so takeWindowSize() runs before any event is handled.
int SdlInput::pixelY(float y) const { return InputState::of(engine()).screenHeight() - int(std::lround(y)); }

void SdlInput::handle(const SDL_Event& e) {
    InputState& input = InputState::of(engine());
    // Notes each key this device presses, so that releaseDeviceKeys() can let go of exactly those.
    // The None check covers unmapped keys and extra mouse buttons.
    auto setDeviceKey = [&](KeyCode k, bool down) {
        if (k == KeyCode::None) return;
        input.setKey(k, down);
        heldByDevice_[size_t(k)] = down;
    };
    switch (e.type) {
        case SDL_QUIT: engine().quit(); break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // SDL repeats the key-down event while a key is held; only the real press and release
            // go through.
            if (e.key.repeat) break;
            setDeviceKey(keyFromScancode(e.key.keysym.scancode), e.type == SDL_KEYDOWN);
            break;
        case SDL_MOUSEMOTION:
            // Drops mouse events SDL made from a finger, even where the environment overrides the
            // hint set in open().
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            // SDL counts y downward; ours grows upward.
            input.addMouseDelta(Vec2(float(e.motion.xrel), float(-e.motion.yrel)));
            input.setPointerPosition(Vec2(float(e.motion.x), float(pixelY(float(e.motion.y)))));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            KeyCode k = e.button.button == SDL_BUTTON_LEFT     ? KeyCode::Mouse0
                        : e.button.button == SDL_BUTTON_RIGHT  ? KeyCode::Mouse1
                        : e.button.button == SDL_BUTTON_MIDDLE ? KeyCode::Mouse2
                                                               : KeyCode::None;
            // The position is set before the button, so whoever reads the press finds the pointer
            // where it happened.
            input.setPointerPosition(Vec2(float(e.button.x), float(pixelY(float(e.button.y)))));
            setDeviceKey(k, e.type == SDL_MOUSEBUTTONDOWN);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        // A finger's id lasts from down to up. With fingers 0 and 1 down, lifting 0 frees that id,
        // and the next finger gets 0 while the other stays 1. A motion or release from a finger
        // not in the map is ignored.
        case SDL_FINGERUP: {
            // Finger positions are 0..1 across the window; ours are pixels from the bottom-left.
            Vec2 at(e.tfinger.x * float(input.screenWidth()), (1.0f - e.tfinger.y) * float(input.screenHeight()));
            // Finger ids are told apart per touch device, so the key needs both numbers.
            auto key = std::make_pair(int64_t(e.tfinger.touchId), int64_t(e.tfinger.fingerId));
            auto it = fingers_.find(key);
            if (e.type == SDL_FINGERDOWN) {
                // A second down for a finger already in the map keeps its id.
                if (it == fingers_.end()) {
                    // The lowest id not in use, as phones number their fingers.
                    auto used = [&](int id) {
                        for (auto& [k, v] : fingers_)
                            if (v == id) return true;
                        return false;
                    };
                    int id = 0;
                    while (used(id)) ++id;
                    it = fingers_.emplace(key, id).first;
                }
                input.touchDown(it->second, at);
            } else if (it != fingers_.end()) {
                if (e.type == SDL_FINGERMOTION) input.touchMove(it->second, at);
                else {
                    // The release is reported before the erase, which invalidates the iterator
                    // holding the id.
                    input.touchUp(it->second, at);
                    fingers_.erase(it);
                }
            }
            break;
        }
        // In an added event "which" is a device index; in the removed, button and axis events it
        // is the instance id that pads_ is keyed by.
        case SDL_CONTROLLERDEVICEADDED: addPad(e.cdevice.which); break;
        case SDL_CONTROLLERDEVICEREMOVED: removePad(e.cdevice.which); break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            setPadButton(e.cbutton.which, gamepadButtonIndex(e.cbutton.button), e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        case SDL_CONTROLLERAXISMOTION: {
            // SDL's range is -32768 to 32767, so the lowest value gives about -1.00003 and is
            // clamped to -1. Axes are not kept per pad: with several pads, the latest event sets
            // the shared value.
            float v = std::clamp(float(e.caxis.value) / 32767.0f, -1.0f, 1.0f);
            switch (e.caxis.axis) {
                case SDL_CONTROLLER_AXIS_LEFTX: input.setGamepadAxis(GamepadAxis::LeftX, v); break;
                case SDL_CONTROLLER_AXIS_LEFTY: input.setGamepadAxis(GamepadAxis::LeftY, -v); break;  // up is positive
                case SDL_CONTROLLER_AXIS_RIGHTX: input.setGamepadAxis(GamepadAxis::RightX, v); break;
                case SDL_CONTROLLER_AXIS_RIGHTY: input.setGamepadAxis(GamepadAxis::RightY, -v); break;
                case SDL_CONTROLLER_AXIS_TRIGGERLEFT: input.setGamepadAxis(GamepadAxis::LeftTrigger, std::max(v, 0.0f)); break;
                case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: input.setGamepadAxis(GamepadAxis::RightTrigger, std::max(v, 0.0f)); break;
                default: break;
            }
            break;
        }
        case SDL_WINDOWEVENT:
            // Keeps the input state and the window on the same size; finger and pointer positions
            // are computed from the former.
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                input.setScreenSize(e.window.data1, e.window.data2);
                if (auto* window = engine().system<Window>()) window->resized(e.window.data1, e.window.data2);
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Keys released while another window had the focus never reach us.
                releaseDeviceKeys();
                hasFocus_ = false;
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                hasFocus_ = true;
            } else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED || e.window.event == SDL_WINDOWEVENT_HIDDEN) {
                minimized_ = true;
            } else if (e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_MAXIMIZED ||
                       e.window.event == SDL_WINDOWEVENT_SHOWN) {
                minimized_ = false;
            }
            updateForeground();
            break;
        // A phone sends the app to the background for a call or another app, and back.
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            // Either background event sets the flag, but only the completed return to the
            // foreground clears it.
            inBackground_ = true;
            updateForeground();
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            inBackground_ = false;
            updateForeground();
            break;
        default: break;
    }
}

// All three conditions must hold, since their events arrive separately: a window restored without
// focus is still not in the foreground.
void SdlInput::updateForeground() { InputState::of(engine()).setInForeground(hasFocus_ && !minimized_ && !inBackground_); }

// Releases just the keys and mouse buttons pressed through setDeviceKey. Keys set by another
// source, such as a script, keep their state, and so do pad buttons, which are tracked in pads_.
void SdlInput::releaseDeviceKeys() {
    InputState& input = InputState::of(engine());
    for (int i = 0; i < kKeyCount; ++i)
        if (heldByDevice_[size_t(i)]) input.setKey(KeyCode(i), false);
    heldByDevice_.reset();
}

void SdlInput::addPad(int deviceIndex) {
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) {
        Log::error(std::string("input: cannot open game controller: ") + SDL_GetError());
        return;
    }
    // The device index can change as pads come and go; the instance id stays with the pad while it
    // is connected.
    SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    if (pads_.count(id)) {
        // SDL counts opens of the same controller, so this close takes back the extra open and
        // leaves the stored handle usable.
        SDL_GameControllerClose(controller);  // already open: the same pad reported twice
        return;
    }
    pads_[id] = Pad{controller, 0};
    InputState::of(engine()).setGamepadConnected(true);
    const char* name = SDL_GameControllerName(controller);
    Log::info(std::string("input: game controller connected: ") + (name ? name : "unnamed"));
}

void SdlInput::removePad(int32_t instanceId) {
    auto it = pads_.find(instanceId);
    if (it == pads_.end()) return;
    // Copied out because the erase below destroys the pad, and the releases must come after it.
    uint32_t held = it->second.buttons;
    SDL_GameControllerClose(it->second.controller);
    pads_.erase(it);
    InputState& input = InputState::of(engine());
    for (int b = 0; b < kGamepadButtonCount; ++b)
        if (held & (1u << b)) setPadButton(-1, b, false);
    if (pads_.empty()) {
        // A stick held when the pad went away must not stay deflected.
        for (int a = 1; a < int(GamepadAxis::Count); ++a) input.setGamepadAxis(GamepadAxis(a), 0);
        input.setGamepadConnected(false);
    }
    Log::info("input: game controller disconnected");
}

// Each pad keeps a bit mask, for example button 3 as the value 8, so kGamepadButtonCount must not
// exceed 32. If two pads hold button 0 and one lets go, its bit clears but the shared key stays
// down until the other lets go too.
void SdlInput::setPadButton(int32_t instanceId, int button, bool down) {
    if (button < 0 || button >= kGamepadButtonCount) return;
    auto it = pads_.find(instanceId);
    if (it != pads_.end()) {
        if (down) it->second.buttons |= 1u << button;
        else it->second.buttons &= ~(1u << button);
    }
    // A button counts as held while any pad holds it.
    bool any = false;
    for (auto& [id, pad] : pads_) any = any || (pad.buttons & (1u << button));
    InputState::of(engine()).setKey(gamepadButton(button), any);
}

void SdlInput::applyPointerState() {
    InputState& input = InputState::of(engine());
    bool locked = input.pointerLocked(), visible = input.pointerVisible();
    // SDL is called only on a change. pointerApplied_ forces the first call through, whatever the
    // cached values say.
    if (pointerApplied_ && locked == appliedLocked_ && visible == appliedVisible_) return;
    auto* window = engine().system<Window>();
    // Returning before the cache is updated means the request is tried again next frame, once
    // there is a window to apply it to.
    if (!window || !window->hasGraphics() || window->isOffscreen()) return;
    SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE);
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
    appliedLocked_ = locked;
    appliedVisible_ = visible;
    pointerApplied_ = true;
}

}  // namespace sb
