// Scene text of any shape must be refused with a message or loaded, never crash.
#include <cstdint>
#include <string>

#include "engine/runtime/Engine.h"
#include "engine/core/Log.h"
#include "engine/data/SceneFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One engine is built on the first input and reused for all later ones, with a fixed frame
    // time so that a run does not depend on the clock.
    static sb::Engine* engine = [] {
        sb::Log::setConsole(false);
        sb::EngineOptions o;
        o.headless = true;
        o.fixedDeltaTime = 1.0f / 60.0f;
        o.prefsFile = "/tmp/stillbreath-fuzz-prefs.json";
        o.savePrefsOnExit = false;
        return new sb::Engine(o);
    }();
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string error = engine->loadSceneWith("Fuzz", [&](sb::Scene& scene) {
        return sb::sceneio::readSceneText(text, "fuzz.json", scene);
    });
    // Text that loads must also survive two frames and a dump, which reach code that reading alone
    // does not.
    if (error.empty()) {
        engine->stepFrames(2);
        (void)engine->dumpScene();
    }
    return 0;
}
