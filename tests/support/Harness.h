#pragma once
// The test harness: an engine with a fixed frame time, a fixed seed, a private preference file
// and a captured log; scenes from files, from JSON text or built in code; scripted input.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/runtime/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"

namespace sb::test {

// An input script file's text without its screenshot lines: a demo's script played where nothing
// is drawn.
std::string inputScriptWithoutScreenshots(const std::string& file);

// A directory removed when the harness goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

struct HarnessOptions {
    float frameTime = 1.0f / 60.0f;
    uint64_t seed = 12345;
    std::string contentDir = STILLBREATH_CONTENT_DIR;
    std::string prefsFile;  // default: a file in the harness's temporary directory
    std::string locale = "en";
    std::string screenshotDir;
    bool renderOffscreen = false;
    bool touch = false;  // a touch-screen run, as `--touch` starts one
};

class Harness {
public:
    explicit Harness(HarnessOptions options = {});
    ~Harness();

    Engine& engine() { return *engine_; }
    Scene& scene() { return *engine_->scene(); }
    InputState& input() { return engine_->input(); }
    LogCapture& log() { return log_; }
    TempDir& temp() { return temp_; }
    const std::string& prefsFile() const { return prefsFile_; }

    // Loads a scene; a failure fails the test with the loader's message.
    void loadScene(const std::string& name);
    void loadSceneFile(const std::string& file);
    // Scene JSON text; returns the loader's error (empty on success).
    std::string loadSceneText(const std::string& json, const std::string& name = "TestScene");
    // An empty scene, filled by `build` with objects and components before it goes live.
    void buildScene(const std::function<void(Scene&)>& build, const std::string& name = "TestScene");

    void step(int frames = 1) { engine_->stepFrames(frames); }
    // Steps until `seconds` of unscaled time have passed.
    void run(double seconds) { engine_->stepSeconds(seconds); }
    // Steps until the condition holds (at most maxFrames); returns whether it did.
    bool stepUntil(const std::function<bool()>& condition, int maxFrames = 10000);

    // Plays an input script (the input-script format) from the next frame.
    void play(const std::string& script);

    GameObject* find(const std::string& path);
    template <class T>
    T* get(const std::string& path) {
        GameObject* o = find(path);
        return o ? o->getComponent<T>() : nullptr;
    }

    // Restarts the engine with the same options (a "next run"), keeping the preference file.
    void restart();

private:
    void start();

    HarnessOptions options_;
    TempDir temp_;
    std::string prefsFile_;
    LogCapture log_;
    std::unique_ptr<Engine> engine_;
    std::vector<std::unique_ptr<ScriptedInput>> scripts_;
};

}  // namespace sb::test
