#include "tests/support/Harness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <random>

#include "engine/data/SceneFile.h"

// Every test process, and the game binary that some tests start, hears nothing and opens no
// window unless a test says otherwise. In sanitized builds the leak checker knows which leaks
// belong to the system libraries (lsan.supp names each with its reason); the hooks serve this
// process, the variables the programs it starts.
namespace {
struct TestEnvironment {
    TestEnvironment() {
        setenv("ALSOFT_DRIVERS", "null", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("STILLBREATH_HEADLESS", "1", 0);
        setenv("LSAN_OPTIONS", "suppressions=" STILLBREATH_LSAN_SUPPRESSIONS, 0);
        setenv("UBSAN_OPTIONS", "print_stacktrace=1", 0);
    }
} testEnvironment;
}  // namespace
extern "C" const char* __lsan_default_options() { return "suppressions=" STILLBREATH_LSAN_SUPPRESSIONS; }
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1"; }

#if defined(__SANITIZE_ADDRESS__)
// The GL driver (Mesa's) is unloaded when a test's window closes, and what its globals held would
// then look leaked to the leak checker, which no longer sees them. Libraries stay loaded until
// the process ends.
extern "C" int dlclose(void*) { return 0; }
#endif

namespace sb::test {

std::string inputScriptWithoutScreenshots(const std::string& file) {
    std::ifstream in(file);
    std::stringstream out;
    for (std::string line; std::getline(in, line);)
        if (line.find("screenshot") == std::string::npos) out << line << "\n";
    return out.str();
}

TempDir::TempDir() {
    std::random_device rd;
    for (int i = 0;; ++i) {
        path_ = std::filesystem::temp_directory_path() / ("stillbreath-test-" + std::to_string(rd()));
        // False means the name is already taken, so the loop draws another number; other failures
        // throw.
        if (std::filesystem::create_directory(path_)) break;
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload reports failure without throwing, which a destructor must not do.
    std::filesystem::remove_all(path_, ec);
}

Harness::Harness(HarnessOptions options) : options_(std::move(options)) {
    Log::setConsole(false);
    // Tests hear nothing: OpenAL's null driver, unless a test asks for another.
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // Nor does a test ever start a browser: links go to a program that does nothing.
    setenv("STILLBREATH_LINK_OPENER", "true", 0);
    prefsFile_ = options_.prefsFile.empty() ? temp_.file("prefs.json") : options_.prefsFile;
    start();
}

Harness::~Harness() {
    scripts_.clear();
    engine_.reset();
}

void Harness::start() {
    EngineOptions o;
    o.headless = true;
    o.fixedDeltaTime = options_.frameTime;
    o.seed = options_.seed;
    o.contentDir = options_.contentDir;
    o.prefsFile = prefsFile_;
    o.locale = options_.locale;
    o.screenshotDir = options_.screenshotDir;
    o.renderOffscreen = options_.renderOffscreen;
    o.touch = options_.touch;
    engine_ = std::make_unique<Engine>(o);
}

void Harness::restart() {
    scripts_.clear();
    // Destroyed here because start() would otherwise build the new engine while the old one still
    // lives. No scene is reloaded.
    engine_.reset();
    start();
}

void Harness::loadScene(const std::string& name) {
    auto error = engine_->loadSceneNow(name);
    ASSERT_EQ(error, "") << error;
}

void Harness::loadSceneFile(const std::string& file) {
    auto error = engine_->loadSceneFileNow(file);
    // A failed ASSERT leaves only this function, so the calling test carries on.
    ASSERT_EQ(error, "") << error;
}

std::string Harness::loadSceneText(const std::string& json, const std::string& name) {
    return engine_->loadSceneWith(name, [&](Scene& scene) {
        return sceneio::readSceneText(json, name + ".json", scene, engine_->fieldOverrides());
    });
}

void Harness::buildScene(const std::function<void(Scene&)>& build, const std::string& name) {
    engine_->loadSceneWith(name, [&](Scene& scene) {
        build(scene);
        return std::string();
    });
}

// Checks before each step: a condition that already holds costs no frame, and maxFrames = 3 allows
// three steps and four checks.
bool Harness::stepUntil(const std::function<bool()>& condition, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (condition()) return true;
        engine_->step();
    }
    return condition();
}

void Harness::play(const std::string& script) {
    std::vector<InputEvent> events;
    auto error = ScriptedInput::parse(script, "script", events);
    EXPECT_EQ(error, "") << error;
    // Times in the script count from now.
    double offset = engine_->clock().unscaledTime;
    // An event at 0.5 played when the clock reads 2.0 is due at 2.5.
    for (auto& e : events) e.time += offset;
    scripts_.push_back(std::make_unique<ScriptedInput>(std::move(events)));
    scripts_.back()->attach(*engine_);
}

GameObject* Harness::find(const std::string& path) { return engine_->scene() ? engine_->scene()->find(path) : nullptr; }

}  // namespace sb::test
