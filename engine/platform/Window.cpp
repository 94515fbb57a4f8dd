/*
 * Opens the game's window and GL context through SDL and keeps the size, refresh rate and vsync
 * state it finds for the getters. ensureGraphics is the way in: it runs open once, and when open
 * stops partway, close releases whatever had been acquired. The offscreen flag set in open then
 * steers the rest: sizing, vsync, resizing and whether present swaps at all.
 */
#include "engine/platform/Window.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/core/Log.h"

namespace sb {

static EngineSystemType<Window> registration(0);

Window::~Window() { close(); }

bool Window::wantsGraphics() const {
    const EngineOptions& o = engine().options();
    return !o.headless || o.renderOffscreen || !o.screenshotDir.empty();
}

namespace {
bool drawsNowhere(const char* driver) {
    // A null name means no driver is running and counts as not offscreen; strcmp must not see it.
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}
}  // namespace

std::string Window::displayProblem() {
#if defined(__linux__) && !defined(__ANDROID__)
    // A desktop names its display in the environment; without one, asking SDL would only have
    // its drivers print their own complaints before it falls back to drawing offscreen.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER"))
        return "no display to open a window on";
#endif
    // A leftover "offscreen" hint would make this probe report no display on a machine that has
    // one.
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return std::string("no window can open (") + SDL_GetError() + ")";
    bool nowhere = drawsNowhere(SDL_GetCurrentVideoDriver());
    // Balances the init above; the driver's name has to be read before this.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (nowhere) return "no display to open a window on";
    return {};
}

bool Window::ensureGraphics() {
    if (!tried_) {
        // Set before the attempt, so a failed open is not repeated, and its error not logged
        // again, on every input poll.
        tried_ = true;
        if (wantsGraphics() && !open()) close();
    }
    return hasGraphics();
}

std::string Window::windowTitle() const { return window_ ? SDL_GetWindowTitle(window_) : ""; }

bool Window::open() {
    const EngineOptions& o = engine().options();
    // A headless run draws into an offscreen EGL surface whether or not a display is around,
    // so what it draws does not depend on the machine's desktop. SDL_VIDEODRIVER still wins.
    if (o.headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    else SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::error(std::string("renderer: the video system cannot start (") + SDL_GetError() +
                   "); the game runs without drawing");
        return false;
    }
    // Tells close that there is an init to balance; a failed init must not be.
    videoStarted_ = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    // A windowed run also lands here when SDL picks the offscreen or dummy driver.
    offscreen_ = o.headless || drawsNowhere(driver);

    Uint32 flags = SDL_WINDOW_OPENGL;
    flags |= o.headless ? SDL_WINDOW_HIDDEN : SDL_WINDOW_RESIZABLE;
    // Each side falls back on its own: 1920 by 0 opens as 1920 by 720.
    int w = o.screenWidth > 0 ? o.screenWidth : 1280;
    int h = o.screenHeight > 0 ? o.screenHeight : 720;

    // Desktop GL 3.3 core first; GLES 3.0 (what phones have) when that is all there is, or first
    // when STILLBREATH_GL=es asks for it (to check the shaders against GLES on a desktop).
    struct Attempt {
        int profile, major, minor;
    };
    Attempt attempts[] = {{SDL_GL_CONTEXT_PROFILE_CORE, 3, 3}, {SDL_GL_CONTEXT_PROFILE_ES, 3, 0}};
    if (const char* gl = std::getenv("STILLBREATH_GL"); gl && std::strcmp(gl, "es") == 0)
        std::swap(attempts[0], attempts[1]);
    std::string failure;
    for (const Attempt& a : attempts) {
        // SDL reads these attributes when it creates the window and context, so each attempt sets
        // them afresh and builds a new window.
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, a.profile);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, a.major);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a.minor);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        window_ = SDL_CreateWindow("Stillbreath", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
        if (!window_) {
            failure = SDL_GetError();
            continue;
        }
        context_ = SDL_GL_CreateContext(window_);
        if (context_ && SDL_GL_MakeCurrent(window_, context_) == 0) {
            gles_ = a.profile == SDL_GL_CONTEXT_PROFILE_ES;
            break;
        }
        // Read before the cleanup, whose own SDL calls could replace the message.
        failure = SDL_GetError();
        if (context_) SDL_GL_DeleteContext(context_);
        context_ = nullptr;
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    if (!context_) {
        Log::error("renderer: no OpenGL 3.3 or OpenGL ES 3.0 context (" + failure + "); the game runs without drawing");
        return false;
    }
    // Epoxy gives major times 10 plus minor, so 3.3 is 33 and the division and remainder below
    // split it again. It needs the context made current above.
    int version = epoxy_gl_version();
    if (version < (gles_ ? 30 : 33)) {
        Log::error("renderer: the GL context is version " + std::to_string(version / 10) + "." +
                   std::to_string(version % 10) + ", too old; the game runs without drawing");
        return false;
    }

    // Stays false when the driver refuses the swap interval, even on a real display.
    vsync_ = !offscreen_ && SDL_GL_SetSwapInterval(1) == 0;
    if (offscreen_) SDL_GL_SetSwapInterval(0);
    SDL_DisplayMode mode;
    // SDL gives 0 for an unknown rate; the default of 60 then stays.
    if (!offscreen_ && SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0)
        refreshRate_ = mode.refresh_rate;

    if (offscreen_) {
        width_ = w;
        height_ = h;
    } else {
        SDL_GL_GetDrawableSize(window_, &width_, &height_);
    }
    Log::info(std::string("renderer: ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) + ", " +
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + (offscreen_ ? ", offscreen" : ""));
    return true;
}

void Window::resized(int width, int height) {
    if (!window_ || offscreen_) return;
    // The drawable size in pixels wins; the arguments serve only when SDL reports an empty one.
    SDL_GL_GetDrawableSize(window_, &width_, &height_);
    if (width_ <= 0 || height_ <= 0) {
        width_ = width;
        height_ = height;
    }
}

void Window::present() {
    if (window_ && context_ && !offscreen_) SDL_GL_SwapWindow(window_);
}

void Window::close() {
    // The context goes before its window, and each handle is cleared so that a second close, from
    // the destructor after a failed open, does nothing.
    if (context_) SDL_GL_DeleteContext(context_);
    context_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoStarted_ = false;
}

}  // namespace sb
