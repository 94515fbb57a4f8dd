#pragma once
// The SDL input device: keyboard, mouse, game controllers (hot-plugged) and touch fingers into
// the engine's InputState at frame step 1, the window's size into the screen size, focus,
// minimising and a phone's background into the foreground state, and a close request into
// Engine::quit(). The pointer's lock state is SDL's relative mouse mode; its
// visibility is the cursor's, set separately.
//
// A run with a window opens the device by itself; a headless run leaves SDL alone unless
// something calls open() (tests push SDL events that way).
#include <bitset>
#include <cstdint>
#include <map>
#include <utility>

#include "engine/core/EngineCore.h"
#include "engine/input/KeyCode.h"

union SDL_Event;
struct _SDL_GameController;

namespace sb {

class SdlInput : public EngineSystem {
public:
    SdlInput() = default;
    ~SdlInput() override;

    // Starts SDL's event and game-controller subsystems; returns whether they run.
    bool open();
    bool isOpen() const { return open_; }
    int connectedGamepads() const { return int(pads_.size()); }

    void pollInput() override;
    void sceneLoaded(Scene&) override { takeWindowSize(); }

    // One event into the input state (pollInput calls it for every queued event).
    void handle(const SDL_Event& event);

    // SDL's scancode for a key, and back; KeyCode::None when there is none.
    static KeyCode keyFromScancode(int scancode);
    // Our gamepad button index (see KeyCode.h) for an SDL game-controller button; -1 for none.
    static int gamepadButtonIndex(int sdlButton);

private:
    struct Pad {
        _SDL_GameController* controller = nullptr;
        uint32_t buttons = 0;  // our button indices held on this pad
    };
    void addPad(int deviceIndex);
    void removePad(int32_t instanceId);
    void setPadButton(int32_t instanceId, int button, bool down);
    void applyPointerState();
    void releaseDeviceKeys();
    void updateForeground();
    int pixelY(float y) const;
    // The screen size becomes the drawable size of the window once it has opened.
    void takeWindowSize();

    bool open_ = false;
    bool tried_ = false;
    std::map<int32_t, Pad> pads_;
    std::bitset<kKeyCount> heldByDevice_;
    std::map<std::pair<int64_t, int64_t>, int> fingers_;  // SDL (touch, finger) -> our finger id
    bool appliedLocked_ = false;
    bool appliedVisible_ = true;
    bool pointerApplied_ = false;
    bool hasFocus_ = true, minimized_ = false, inBackground_ = false;
    bool windowSizeTaken_ = false;
};

}  // namespace sb
