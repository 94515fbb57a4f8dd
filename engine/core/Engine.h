#pragma once
// The engine: the frame loop over the active scene, the clock, the input state, the
// preferences and the engine-wide systems (audio device, renderer, window, localisation).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace sb {

class InputState;
class Preferences;
class Engine;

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
};

// An engine-wide part of a module, created with the engine and living across scenes.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    Engine& engine() const { return *engine_; }

    // Frame step 1: the devices' events become this frame's input state.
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
    friend class Engine;
    Engine* engine_ = nullptr;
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

// A scene builder: fills a new scene (from a file, or in code for tests). Returns an error
// message, empty on success.
using SceneBuilder = std::function<std::string(Scene&)>;

class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& current();
    static Engine* currentOrNull();

    const EngineOptions& options() const { return options_; }
    Clock& clock() { return clock_; }
    InputState& input() { return *input_; }
    Preferences& prefs() { return *prefs_; }

    template <class S>
    S* system() const {
        auto it = systemIndex_.find(typeid(S));
        return it == systemIndex_.end() ? nullptr : static_cast<S*>(it->second);
    }

    Scene* scene() const { return scene_.get(); }

    // Scenes by name come from content/scenes/*.json, plus any file loaded with loadSceneFile.
    std::vector<std::string> buildList() const;
    bool hasScene(const std::string& name) const;
    // Replaces the scene now (outside a frame). Returns an error message, empty on success;
    // on failure the current scene stays.
    std::string loadSceneNow(const std::string& name);
    std::string loadSceneFileNow(const std::string& path);
    std::string loadSceneWith(const std::string& name, const SceneBuilder& build);
    // Requests a load at the end of the frame (frame step 10). Unknown names log an error.
    void requestSceneLoad(const std::string& name);
    bool sceneLoadPending() const { return pendingLoad_.has_value(); }

    // Overrides applied to every scene file read from now on: (object path, component, field, value).
    struct FieldOverride {
        std::string objectPath, component, field;
        Json value;
    };
    void addFieldOverride(FieldOverride o) { overrides_.push_back(std::move(o)); }
    const std::vector<FieldOverride>& fieldOverrides() const { return overrides_; }

    // One frame, steps 1 to 10.
    void step();
    void stepFrames(int frames);
    void stepSeconds(double seconds);
    uint64_t frame() const { return clock_.frame; }

    void quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // Called at frame step 1, after pollInput (the scripted device). A hook only feeds the input
    // state: it runs before the time step, so it must not call game code.
    std::vector<std::function<void()>>& inputHooks() { return inputHooks_; }

private:
    std::string replaceScene(std::unique_ptr<Scene> next);
    float measureFrameTime();

    EngineOptions options_;
    Clock clock_;
    std::unique_ptr<InputState> input_;
    std::unique_ptr<Preferences> prefs_;
    std::vector<std::unique_ptr<EngineSystem>> systems_;
    std::map<std::type_index, EngineSystem*> systemIndex_;
    std::unique_ptr<Scene> scene_;
    std::map<std::string, std::string> extraScenes_;  // name -> file
    std::optional<std::string> pendingLoad_;
    std::vector<FieldOverride> overrides_;
    std::vector<std::function<void()>> inputHooks_;
    bool quitRequested_ = false;
    int64_t lastTicks_ = -1;
    Engine* previous_ = nullptr;
};

// Scene loading for game code.
class SceneManager {
public:
    // Replaces the current scene with the named one at the end of the frame. A name that is not
    // in the build list logs an error and loads nothing.
    static void loadScene(const std::string& name);
    static std::string activeSceneName();
    static Scene* activeScene();
};

}  // namespace sb
