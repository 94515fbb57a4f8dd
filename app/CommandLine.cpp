/*
 * Turns the program's arguments into settings and then plays the game by them. parseCommandLine
 * fills a CommandLine and hands back the first error as text, without starting an engine. run
 * answers help and describe requests at once, then checks the files and the rule for headless
 * runs, and only after that builds the engine, hands it the field overrides, loads a scene and
 * steps it. That order matters: the sound driver variable and the options are settled before the
 * engine exists, and the overrides before the scene loads. Failures that run detects go to stderr
 * and give status 2.
 */
#include "app/CommandLine.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "engine/core/Log.h"
#include "engine/data/SceneFile.h"
#include "engine/data/TypeRegistry.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/FramePacer.h"
#include "engine/platform/Window.h"

namespace sb::app {

std::string usage() {
    return "usage: stillbreath [--scene NAME | --scene-file PATH] [--headless] [--frames N | --seconds S]\n"
           "                   [--fixed-dt S] [--seed N] [--input-script FILE] [--screenshot-dir DIR]\n"
           "                   [--prefs FILE] [--locale en|pt] [--set PATH/Component.field=VALUE]...\n"
           "                   [--dump-scene FILE] [--describe TYPE]\n";
}

namespace {
// The whole string must be a decimal number: "12x" fails because end stops at the x, and a value
// too big for long long fails through errno. A minus sign passes, so callers test the range
// themselves.
bool parseInteger(const std::string& s, long long& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    // strtoll does not clear errno on success, so an old ERANGE would make a good number look bad.
    errno = 0;
    out = std::strtoll(s.c_str(), &end, 10);
    return errno == 0 && end && *end == '\0';
}
// Works like parseInteger for fractions and exponents ("1e-2" gives 0.01). strtod also accepts
// "inf" and "nan", which the isfinite test turns down.
bool parseNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtod(s.c_str(), &end);
    return errno == 0 && end && *end == '\0' && std::isfinite(out);
}
}  // namespace

// Reads left to right and stops at the first error, leaving in out what was set so far. A repeated
// option replaces its earlier value, except --set, which adds to the list.
std::string parseCommandLine(const std::vector<std::string>& args, CommandLine& out) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument and moves i past it, so the loop does not read it as an option.
        // The argument is taken whatever it looks like, even with leading dashes. The reference a
        // still names the option after i has moved.
        auto value = [&](std::string& v) -> std::string {
            if (i + 1 >= args.size()) return a + " needs a value";
            v = args[++i];
            return {};
        };
        std::string v, error;
        if (a == "--help" || a == "-h") {
            out.help = true;
        } else if (a == "--headless") {
            out.headless = true;
        } else if (a == "--scene") {
            if (!(error = value(out.scene)).empty()) return error;
        } else if (a == "--scene-file") {
            if (!(error = value(out.sceneFile)).empty()) return error;
        } else if (a == "--frames") {
            if (!(error = value(v)).empty()) return error;
            long long n;
            // Zero is accepted and still counts as given, because later tests ask whether the
            // optional holds a value, not what the value is.
            if (!parseInteger(v, n) || n < 0) return "--frames needs a whole number of frames, got \"" + v + "\"";
            out.frames = n;
        } else if (a == "--seconds") {
            if (!(error = value(v)).empty()) return error;
            double s;
            if (!parseNumber(v, s) || s < 0) return "--seconds needs a number of seconds, got \"" + v + "\"";
            out.seconds = s;
        } else if (a == "--fixed-dt") {
            if (!(error = value(v)).empty()) return error;
            double s;
            // Zero is refused and exactly 1 is allowed; 0.02 means fifty steps per simulated
            // second.
            if (!parseNumber(v, s) || s <= 0 || s > 1) return "--fixed-dt needs seconds between 0 and 1, got \"" + v + "\"";
            out.fixedDeltaTime = float(s);
        } else if (a == "--seed") {
            if (!(error = value(v)).empty()) return error;
            long long n;
            if (!parseInteger(v, n) || n < 0) return "--seed needs a whole number, got \"" + v + "\"";
            // The sign was checked above, so the cast keeps the value. Seeds end at the largest
            // long long, since they are parsed as signed.
            out.seed = uint64_t(n);
        } else if (a == "--input-script") {
            if (!(error = value(out.inputScript)).empty()) return error;
        } else if (a == "--screenshot-dir") {
            if (!(error = value(out.screenshotDir)).empty()) return error;
        } else if (a == "--prefs") {
            if (!(error = value(out.prefsFile)).empty()) return error;
        } else if (a == "--locale") {
            if (!(error = value(out.locale)).empty()) return error;
            if (out.locale != "en" && out.locale != "pt") return "--locale takes en or pt, got \"" + out.locale + "\"";
        } else if (a == "--set") {
            if (!(error = value(v)).empty()) return error;
            Engine::FieldOverride o;
            if (!sceneio::parseOverride(v, o, error)) return error;
            out.overrides.push_back(std::move(o));
        } else if (a == "--dump-scene") {
            if (!(error = value(out.dumpScene)).empty()) return error;
        } else if (a == "--describe") {
            if (!(error = value(out.describe)).empty()) return error;
        } else {
            return "unknown option \"" + a + "\"";
        }
    }
    // Conflicts are tested after the loop, so the order of the options makes no difference.
    if (!out.scene.empty() && !out.sceneFile.empty()) return "--scene and --scene-file cannot both be given";
    if (out.frames && out.seconds) return "--frames and --seconds cannot both be given";
    return {};
}

int run(const CommandLine& cl) {
    if (cl.help) {
        std::fputs(usage().c_str(), stdout);
        return 0;
    }
    if (!cl.describe.empty()) {
        const TypeInfo* t = TypeRegistry::find(cl.describe);
        if (!t) {
            std::fprintf(stderr, "stillbreath: unknown component type \"%s\"\n", cl.describe.c_str());
            return 2;
        }
        std::fputs(TypeRegistry::describe(*t).c_str(), stdout);
        return 0;
    }
    if (!cl.sceneFile.empty() && !std::filesystem::is_regular_file(cl.sceneFile)) {
        std::fprintf(stderr, "stillbreath: %s: no such file\n", cl.sceneFile.c_str());
        return 2;
    }
    // The script is parsed before the engine is built, so a bad one ends the run early. The events
    // are moved into the player once a scene is loaded.
    std::vector<InputEvent> events;
    if (!cl.inputScript.empty()) {
        if (auto error = ScriptedInput::parseFile(cl.inputScript, events); !error.empty()) {
            std::fprintf(stderr, "stillbreath: %s\n", error.c_str());
            return 2;
        }
    }
    // The variable only has to exist: setting it to "0" also makes the run headless.
    bool headless = cl.headless || std::getenv("STILLBREATH_HEADLESS") != nullptr;
    // A run without a window plays no sound: OpenAL's null driver keeps the states without a card.
    if (headless) setenv("ALSOFT_DRIVERS", "null", 0);
    // The headless loop ends at a limit or on a quit request, so one possible source of an end is
    // demanded here.
    if (headless && !cl.frames && !cl.seconds && cl.inputScript.empty()) {
        std::fprintf(stderr, "stillbreath: --headless needs --frames, --seconds or an --input-script that quits\n");
        return 2;
    }

    EngineOptions options;
    options.headless = headless;
    options.fixedDeltaTime = cl.fixedDeltaTime;
    // A given --fixed-dt wins. A windowed run without one passes the empty optional on.
    if (!options.fixedDeltaTime && headless) options.fixedDeltaTime = 1.0f / 60.0f;
    options.seed = cl.seed.value_or(uint64_t(std::random_device{}()));
    options.prefsFile = cl.prefsFile;
    options.screenshotDir = cl.screenshotDir;
    options.locale = cl.locale;
    if (!cl.screenshotDir.empty()) {
        std::error_code ec;
        // A directory that already exists is no error here, and the error_code form reports
        // failure without throwing.
        std::filesystem::create_directories(cl.screenshotDir, ec);
        if (ec) {
            std::fprintf(stderr, "stillbreath: cannot create %s\n", cl.screenshotDir.c_str());
            return 2;
        }
    }

    Engine engine(options);
    for (auto& o : cl.overrides) engine.addFieldOverride(o);
    std::string error;
    if (!cl.sceneFile.empty()) {
        error = engine.loadSceneFileNow(cl.sceneFile);
    } else {
        std::string name = cl.scene;
        if (name.empty()) {
            // With no scene named, MainMenu is preferred, then the first of the build list; if
            // there is neither, the name stays empty and becomes the error below.
            auto list = engine.buildList();
            if (engine.hasScene("MainMenu")) name = "MainMenu";
            else if (!list.empty()) name = list.front();
        }
        if (name.empty()) error = "no scenes in " + options.contentDir + "/scenes";
        else error = engine.loadSceneNow(name);
    }
    if (!error.empty()) {
        std::fprintf(stderr, "stillbreath: %s\n", error.c_str());
        return 2;
    }
    ScriptedInput script(std::move(events));
    if (!cl.inputScript.empty()) script.attach(engine);

    if (headless) {
        // A scripted run goes as fast as it can: its frame time is fixed.
        if (cl.frames) engine.stepFrames(int(std::min<long long>(*cl.frames, 1ll << 30)));
        else if (cl.seconds) engine.stepSeconds(*cl.seconds);
        else
            while (!engine.quitRequested()) engine.step();
    } else {
        // Real time: the window's vsync paces the loop, or the pacer sleeps out each frame.
        auto* window = engine.system<Window>();
        // The window can be null or lack graphics; the pacer then gets 60 as its rate and no
        // vsync.
        bool drawing = window && window->hasGraphics();
        platform::FramePacer pacer(drawing ? window->refreshRate() : 60, drawing && window->vsync());
        long long frames = 0;
        // The small slack absorbs rounding: sixty steps of 1/60 can add up to just under 1, which
        // would otherwise cost one more frame for --seconds 1.
        double end = engine.clock().unscaledTime + cl.seconds.value_or(0) - 1e-9;
        while (!engine.quitRequested()) {
            // The limits are tested before the step, so --frames 0 runs none.
            if (cl.frames && frames >= *cl.frames) break;
            if (cl.seconds && engine.clock().unscaledTime >= end) break;
            engine.step();
            ++frames;
            pacer.frameDone();
        }
    }

    // Written after the last step, so the dump shows the scene as the run left it.
    if (!cl.dumpScene.empty() && engine.scene()) {
        if (auto e = sceneio::writeDump(*engine.scene(), cl.dumpScene); !e.empty()) {
            std::fprintf(stderr, "stillbreath: %s\n", e.c_str());
            return 2;
        }
    }
    return 0;
}

}  // namespace sb::app
