#pragma once
// The running engine as every module sees it: the run's options, the clock, the engine-wide
// systems, the active scene and the state that higher modules keep once per engine. The frame
// loop and scene loading sit above every module, in engine/runtime (Engine).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/TypeMap.h"

namespace sb {

class EngineCore;

struct EngineOptions {
    bool headless = false;                   // no window; rendering only offscreen when asked for
    std::optional<float> fixedDeltaTime;     // a scripted run's frame time; real time otherwise
    uint64_t seed = 0;
    std::string contentDir = STILLBREATH_CONTENT_DIR;
    std::string prefsFile;                   // empty: the user's data directory
    std::string screenshotDir;
    std::string locale;                      // "en" or "pt" overrides the stored choice
    int screenWidth = 1280;
    int screenHeight = 720;
    bool renderOffscreen = false;            // draw every frame without a window
    bool savePrefsOnExit = true;
    bool touch = false;                      // played on a touch screen (always so on a phone)
};

// An engine-wide part of a module, created with the engine and living across scenes.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    EngineCore& engine() const { return *engine_; }

    // Frame step 1: the devices' events become this frame's input state. Runs before the time
    // step, so it must not call game code.
    virtual void pollInput() {}
    virtual void sceneLoaded(Scene&) {}
    virtual void sceneUnloading(Scene&) {}
    // Frame step 7, after the scene systems.
    virtual void afterUpdate(Scene&, float /*dt*/) {}
    // Frame step 8, after the scene systems.
    virtual void render(Scene&) {}
    // After frame step 10.
    virtual void endFrame() {}

private:
    friend class EngineCore;
    EngineCore* engine_ = nullptr;
};

struct EngineSystemKind {
    std::type_index type;
    int order;
    std::unique_ptr<EngineSystem> (*create)();
};
void registerEngineSystem(EngineSystemKind kind);

template <class S>
struct EngineSystemType {
    explicit EngineSystemType(int order) {
        registerEngineSystem({typeid(S), order, [] { return std::unique_ptr<EngineSystem>(new S()); }});
    }
};

class EngineCore {
public:
    virtual ~EngineCore();
    EngineCore(const EngineCore&) = delete;
    EngineCore& operator=(const EngineCore&) = delete;

    // The engine made last that still lives.
    static EngineCore& current();
    static EngineCore* currentOrNull();

    const EngineOptions& options() const { return options_; }
    Clock& clock() { return clock_; }
    // The engine's random generator, seeded from the options when the engine starts.
    RunRandom& random() { return random_; }
    uint64_t frame() const { return clock_.frame; }

    template <class S>
    S* system() const {
        auto it = systemIndex_.find(typeid(S));
        return it == systemIndex_.end() ? nullptr : static_cast<S*>(it->second);
    }

    Scene* scene() const { return scene_.get(); }

    // What higher modules keep once per engine (the input state, the preference store).
    TypeMap& parts() { return parts_; }

    // Replaces the scene with the named one at the end of the frame (frame step 10). A name that
    // is not in the build list logs an error and loads nothing.
    virtual void requestSceneLoad(const std::string& name) = 0;

    void quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // Called at frame step 1, after pollInput (the scripted device). A hook only feeds the input
    // state: it runs before the time step, so it must not call game code.
    std::vector<std::function<void()>>& inputHooks() { return inputHooks_; }

protected:
    explicit EngineCore(EngineOptions options);
    // Makes one of each registered engine system, in order.
    void createSystems();
    // Destroys them, the last made first.
    void destroySystems();
    const std::vector<std::unique_ptr<EngineSystem>>& systems() const { return systems_; }

    EngineOptions options_;
    Clock clock_;
    RunRandom random_;
    std::unique_ptr<Scene> scene_;

private:
    TypeMap parts_;
    std::vector<std::unique_ptr<EngineSystem>> systems_;
    std::map<std::type_index, EngineSystem*> systemIndex_;
    std::vector<std::function<void()>> inputHooks_;
    bool quitRequested_ = false;
    EngineCore* previous_ = nullptr;
};

}  // namespace sb
