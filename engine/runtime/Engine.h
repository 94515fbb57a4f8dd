#pragma once
// The engine: the frame loop over the active scene, scene loading, the input state and the
// preference store, over every module of engine/ (the module graph is in ARCHITECTURE.md).
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/EngineCore.h"
#include "engine/core/SceneManager.h"
#include "engine/data/Json.h"
#include "engine/data/SceneFile.h"

namespace sb {

class InputState;
class Preferences;

// A scene builder: fills a new scene (from a file, or in code for tests). Returns an error
// message, empty on success.
using SceneBuilder = std::function<std::string(Scene&)>;

class Engine : public EngineCore {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine() override;

    InputState& input() { return *input_; }
    Preferences& prefs() { return *prefs_; }

    // Scenes by name come from content/scenes/*.json (read once, when first asked for), plus
    // any file loaded with loadSceneFileNow.
    const std::vector<std::string>& buildList() const;
    bool hasScene(const std::string& name) const;
    // Replaces the scene now (outside a frame). Returns an error message, empty on success;
    // on failure the current scene stays.
    std::string loadSceneNow(const std::string& name);
    std::string loadSceneFileNow(const std::string& path);
    std::string loadSceneWith(const std::string& name, const SceneBuilder& build);
    // Requests a load at the end of the frame (frame step 10). Unknown names log an error.
    void requestSceneLoad(const std::string& name) override;
    bool sceneLoadPending() const { return pendingLoad_.has_value(); }

    // Overrides applied to every scene file read from now on.
    using FieldOverride = sceneio::FieldOverride;
    void addFieldOverride(FieldOverride o) { overrides_.push_back(std::move(o)); }
    const std::vector<FieldOverride>& fieldOverrides() const { return overrides_; }

    // The active scene as the scene dump writes it, with the pointer's state of this engine.
    Json dumpScene() const;
    std::string writeDump(const std::string& file) const;

    // One frame, steps 1 to 10.
    void step();
    void stepFrames(int frames);
    void stepSeconds(double seconds);

private:
    std::string replaceScene(std::unique_ptr<Scene> next);
    float measureFrameTime();
    sceneio::PointerState pointerState() const;

    InputState* input_ = nullptr;
    Preferences* prefs_ = nullptr;
    mutable std::optional<std::vector<std::string>> buildList_;
    std::map<std::string, std::string> extraScenes_;  // name -> file
    std::optional<std::string> pendingLoad_;
    std::vector<FieldOverride> overrides_;
    int64_t lastTicks_ = -1;
};

}  // namespace sb
