#pragma once
// The game's window and its GL context. A run with a display opens a resizable window; a
// headless run opens an offscreen surface only when it draws (EngineOptions::renderOffscreen or
// a screenshot directory), so plain headless runs and tests never touch the video system.
// When the video system or GL cannot start, one error is logged and the game runs undrawn.
#include <string>

#include "engine/core/EngineCore.h"

struct SDL_Window;

namespace sb {

class Window : public EngineSystem {
public:
    Window() = default;
    ~Window() override;

    // Whether a window can be shown on this machine: SDL's video system starts on a driver that
    // shows windows, not on the offscreen or dummy ones it falls back to without a display.
    // Returns why not, empty when it can. Call before an engine exists.
    static std::string displayProblem();

    // Opens the window (or the offscreen surface) and makes its context current, once.
    // Returns whether a GL context is there.
    bool ensureGraphics();
    bool hasGraphics() const { return context_ != nullptr; }
    // Nothing is shown on screen: the frame is only read back (screenshots, tests, benchmarks).
    bool isOffscreen() const { return offscreen_; }
    // The context is OpenGL ES (the shaders are written for both).
    bool isGles() const { return gles_; }
    bool vsync() const { return vsync_; }
    // The display's refresh rate in frames per second (60 when it is not known).
    int refreshRate() const { return refreshRate_; }
    // The size of the drawable area in pixels.
    int width() const { return width_; }
    int height() const { return height_; }
    // Called by the input device when the window's size changes. The input device also takes
    // the window's size into the screen size once the window is open.
    void resized(int width, int height);
    SDL_Window* sdlWindow() const { return window_; }
    std::string windowTitle() const;

    // Shows the drawn frame (swaps buffers); does nothing offscreen.
    void present();

    void sceneLoaded(Scene&) override { ensureGraphics(); }
    void pollInput() override { ensureGraphics(); }

private:
    bool wantsGraphics() const;
    bool open();
    void close();

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool tried_ = false;
    bool videoStarted_ = false;
    bool offscreen_ = false;
    bool gles_ = false;
    bool vsync_ = false;
    int refreshRate_ = 60;
    int width_ = 0, height_ = 0;
};

}  // namespace sb
