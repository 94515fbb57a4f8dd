/*
 * Runs the game one frame at a time over a single active scene. Scene loads build the next scene
 * completely before the current one is torn down, so a failed read or build changes nothing on
 * screen. Loads asked for by name during a frame are only noted, and happen once the frame's work
 * on the scene is done. Input, time, physics, updates, routines and rendering follow a fixed order
 * in each step, all reading the one shared clock.
 */
#include "engine/runtime/Engine.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/data/Assets.h"
#include "engine/input/Input.h"
#include "engine/platform/Paths.h"
#include "engine/prefs/Preferences.h"

namespace sb {

Engine::Engine(EngineOptions options) : EngineCore(std::move(options)) {
    Assets::setContentDir(options_.contentDir);
    // parts() holds the input state and preferences; input_ and prefs_ merely point at them. Both
    // are set before createSystems, so they exist by the time the systems are made.
    input_ = &parts().emplace<InputState>();
    input_->setScreenSize(options_.screenWidth, options_.screenHeight);
    std::string inputConfig = options_.contentDir + "/input.json";
    if (std::filesystem::exists(inputConfig)) {
        // A config that fails to load is logged and the engine still starts.
        if (auto error = input_->loadConfig(inputConfig); !error.empty()) Log::error(error);
    }
    std::string prefsFile = options_.prefsFile.empty() ? paths::defaultPreferencesFile() : options_.prefsFile;
    prefs_ = &parts().emplace<Preferences>(prefsFile);
    createSystems();
}

// The scene goes first, while the systems, input and preferences still exist for its unloading.
// Saving comes after that, so preferences changed during the unload are written too.
Engine::~Engine() {
    if (scene_) {
        for (auto& s : systems()) s->sceneUnloading(*scene_);
        scene_->unload();
        scene_.reset();
    }
    if (options_.savePrefsOnExit) prefs_->saveIfChanged();
    destroySystems();
    Assets::clearCache();
}

const std::vector<std::string>& Engine::buildList() const {
    if (!buildList_) {
        std::vector<std::string> names;
        // With the error code, a folder that cannot be opened gives an empty listing instead of an
        // exception.
        std::error_code ec;
        for (auto& entry : std::filesystem::directory_iterator(options_.contentDir + "/scenes", ec))
            if (entry.is_regular_file() && entry.path().extension() == ".json")
                names.push_back(entry.path().stem().string());
        // A name found both in the folder and among the extra files is listed once.
        for (auto& [name, file] : extraScenes_)
            if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
        std::sort(names.begin(), names.end());
        buildList_ = std::move(names);
    }
    return *buildList_;
}

bool Engine::hasScene(const std::string& name) const {
    const auto& names = buildList();
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::string Engine::loadSceneNow(const std::string& name) {
    if (!hasScene(name)) return "scene \"" + name + "\" is not in the build list";
    auto extra = extraScenes_.find(name);
    // A file loaded earlier by path wins over the content scene of the same name.
    std::string file = extra != extraScenes_.end() ? extra->second : options_.contentDir + "/scenes/" + name + ".json";
    auto next = std::make_unique<Scene>(name);
    next->setFile(file);
    if (auto error = sceneio::readSceneFile(file, *next, overrides_); !error.empty()) return error;
    return replaceScene(std::move(next));
}

std::string Engine::loadSceneFileNow(const std::string& path) {
    std::string name = std::filesystem::path(path).stem().string();
    auto next = std::make_unique<Scene>(name);
    next->setFile(path);
    if (auto error = sceneio::readSceneFile(path, *next, overrides_); !error.empty()) return error;
    extraScenes_[name] = path;
    // A list not built yet needs nothing here, since buildList picks the name up from
    // extraScenes_. One already built is extended and sorted again.
    if (buildList_ && !hasScene(name)) {
        buildList_->push_back(name);
        std::sort(buildList_->begin(), buildList_->end());
    }
    return replaceScene(std::move(next));
}

std::string Engine::loadSceneWith(const std::string& name, const SceneBuilder& build) {
    auto next = std::make_unique<Scene>(name);
    if (auto error = build(*next); !error.empty()) return error;
    return replaceScene(std::move(next));
}

// Both sets of hooks run around the swap: engine systems hear of the unloading while the old scene
// is intact, and of the new one after it is activated and its own systems have been told.
std::string Engine::replaceScene(std::unique_ptr<Scene> next) {
    if (scene_) {
        for (auto& s : systems()) s->sceneUnloading(*scene_);
        scene_->unload();
        scene_.reset();
    }
    scene_ = std::move(next);
    scene_->routines().setClock(clock_.frame, clock_.time);  // what its Awake starts counts from now
    scene_->activate();
    for (auto& s : scene_->systems()) s->sceneLoaded();
    for (auto& s : systems()) s->sceneLoaded(*scene_);
    return {};
}

void Engine::requestSceneLoad(const std::string& name) {
    if (!hasScene(name)) {
        Log::error("scene \"" + name + "\" is not in the build list; nothing is loaded");
        return;
    }
    // A second request in the same frame replaces the first.
    pendingLoad_ = name;
}

sceneio::PointerState Engine::pointerState() const { return {input_->pointerLocked(), input_->pointerVisible()}; }

Json Engine::dumpScene() const { return scene_ ? sceneio::dumpScene(*scene_, pointerState()) : Json(); }

std::string Engine::writeDump(const std::string& file) const {
    if (!scene_) return file + ": no scene to dump";
    return sceneio::writeDump(*scene_, pointerState(), file);
}

float Engine::measureFrameTime() {
    if (options_.fixedDeltaTime) return *options_.fixedDeltaTime;
    using namespace std::chrono;
    int64_t now = duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
    // The first call has no earlier reading and assumes 1/60 s. Later ones convert microseconds:
    // 20000 elapsed gives 0.02 s.
    float dt = lastTicks_ < 0 ? 1.0f / 60.0f : float(now - lastTicks_) * 1e-6f;
    lastTicks_ = now;
    return dt;
}

void Engine::step() {
    // 1. Input. Nothing here runs game code: the UI's events wait for step 5.
    input_->beginFrame();
    for (auto& s : systems()) s->pollInput();
    for (auto& hook : inputHooks()) hook();

    // 2. Time.
    float dt = std::clamp(measureFrameTime(), 0.0f, Time::kMaxDeltaTime);
    // Away from the player (another window has the focus, the window is minimised, a phone call
    // took the screen) game time stands still; a level's pause controller also pauses.
    if (!input_->inForeground()) dt = 0;
    clock_.unscaledDeltaTime = dt;
    // Only game time is scaled: a dt of 0.02 at a timeScale of 0.5 adds 0.01 to time but 0.02 to
    // unscaledTime.
    clock_.deltaTime = dt * clock_.timeScale;
    clock_.time += clock_.deltaTime;
    clock_.unscaledTime += dt;
    clock_.frame++;
    if (scene_) scene_->routines().setClock(clock_.frame, clock_.time);

    if (scene_) {
        // This reference must stay valid to the end of the block, which is why a scene is not
        // replaced from inside a frame but through pendingLoad_.
        Scene& scene = *scene_;
        // 3. Pending starts.
        scene.runPendingStarts();

        // 4. Physics, in whole fixed steps of scaled time.
        clock_.fixedAccumulator += clock_.deltaTime;
        // One frame may run no step, one or several; the remainder carries over. The small
        // tolerance lets a sum that rounding left just short of a whole step still count as one.
        while (clock_.fixedAccumulator >= double(Time::kFixedDeltaTime) - 1e-7) {
            clock_.fixedAccumulator -= Time::kFixedDeltaTime;
            clock_.inFixedStep = true;
            scene.fixedUpdate();
            for (auto& s : scene.systems()) s->physicsStep(Time::kFixedDeltaTime);
            clock_.inFixedStep = false;
        }
        // A step taken within that tolerance leaves a tiny negative remainder, cleared here.
        if (clock_.fixedAccumulator < 0) clock_.fixedAccumulator = 0;

        // 5. The UI's events (clicks call their handlers), then the per-frame steps.
        for (auto& s : scene.systems()) s->beforeUpdate();
        scene.update();

        // 6. Routines, then delayed calls.
        scene.routines().resumeDue(clock_.frame, clock_.time);
        scene.routines().runDueCalls(clock_.frame, clock_.time);

        // 7. Agents, animation, audio.
        for (auto& s : scene.systems()) s->afterUpdate(clock_.deltaTime);
        for (auto& s : systems()) s->afterUpdate(scene, clock_.deltaTime);

        // 8. Rendering.
        for (auto& s : scene.systems()) s->render();
        for (auto& s : systems()) s->render(scene);

        // 9. End of frame.
        scene.routines().resumeEndOfFrame(clock_.frame);

        // 10. Destructions, then a pending scene load.
        scene.processDestroys();
    }
    if (pendingLoad_) {
        std::string name = *pendingLoad_;
        // Cleared before loading, because activating the new scene can run code that requests
        // another load. That request then survives to the next frame.
        pendingLoad_.reset();
        if (auto error = loadSceneNow(name); !error.empty()) Log::error(error);
    }
    for (auto& s : systems()) s->endFrame();
}

// Quitting is checked between frames, so the frame that asks for it still finishes.
void Engine::stepFrames(int frames) {
    for (int i = 0; i < frames && !quitRequested(); ++i) step();
}

void Engine::stepSeconds(double seconds) {
    // Measured in unscaled time, so timeScale has no effect on how many frames run. The small
    // margin avoids an extra frame when rounding leaves the sum just under the target.
    double end = clock_.unscaledTime + seconds - 1e-9;
    while (clock_.unscaledTime < end && !quitRequested()) step();
}

}  // namespace sb
