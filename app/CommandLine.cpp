/*
 * Turns the program's arguments into a CommandLine and carries it out, from one-shot answers such
 * as the usage text to a whole run of the game. parseCommandLine reads and checks the words, and
 * run then acts on what it filled in. Errors travel as strings that are empty on success; run
 * prints its own to stderr and returns 2. Inside run the order matters: the engine is built, given
 * the overrides, loaded with a scene and only then stepped.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/data/SceneFile.h"
#include "engine/data/TypeRegistry.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/FramePacer.h"
#include "engine/platform/Window.h"

namespace sb::app {

std::string usage() {
    return "usage: stillbreath [--scene NAME | --scene-file PATH] [--headless] [--touch | --gamepad] [--frames N | --seconds S]\n"
           "                   [--fixed-dt S] [--seed N] [--input-script FILE] [--screenshot-dir DIR]\n"
           "                   [--prefs FILE] [--locale en|pt] [--set PATH/Component.field=VALUE]...\n"
           "                   [--dump-scene FILE] [--describe TYPE]\n";
}

namespace {
// Past this a run would not end in our lifetime anyway; a larger number is a mistake.
constexpr long long kMaxFrames = 1ll << 30;
// A frame time below this makes --seconds take for ever; above the engine's own limit per frame,
// the frame would be cut short and --seconds would mean less than it says.
constexpr double kMinFrameTime = 0.0001;

// Takes the whole string or nothing: "12x" stops at the x, so *end is not the terminator and the
// call fails. out may be written even then, so callers must test the result first.
bool parseInteger(const std::string& s, long long& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old error left here
    // would reject a good number.
    errno = 0;
    out = std::strtoll(s.c_str(), &end, 10);
    return errno == 0 && end && *end == '\0';
}
// Same contract as parseInteger. strtod also accepts "inf" and "nan", which isfinite turns away; a
// NaN would otherwise slip past the callers' range checks, since every < or > with it is false.
bool parseNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtod(s.c_str(), &end);
    return errno == 0 && end && *end == '\0' && std::isfinite(out);
}
}  // namespace

std::vector<Engine::FieldOverride> gamepadOverrides() {
    // Every level's player carries these objects; the menus have none and are left alone.
    return {{"Player", "PlayerMovement", "controlType", Json("Gamepad")},
            {"Player", "BreathController", "pcKey", Json("GamepadButton0")},
            {"Player", "PlayerCollector", "interactKey", Json("GamepadButton2")},
            {"Player/PlayerCamera", "PlayerInspector", "inspectKey", Json("GamepadButton2")}};
}

// Reads left to right and stops at the first error, leaving out partly filled. A repeated option
// overwrites its earlier value, while --set and --gamepad add to overrides in the order given.
std::string parseCommandLine(const std::vector<std::string>& args, CommandLine& out) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument whatever it looks like, so "--scene --headless" names a scene
        // "--headless". Moving i here makes the loop's own ++i step past the value.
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
        } else if (a == "--touch") {
            out.touch = true;
        } else if (a == "--gamepad") {
            out.gamepad = true;
            for (auto& o : gamepadOverrides()) out.overrides.push_back(o);
        } else if (a == "--scene") {
            if (!(error = value(out.scene)).empty()) return error;
        } else if (a == "--scene-file") {
            if (!(error = value(out.sceneFile)).empty()) return error;
        } else if (a == "--frames") {
            if (!(error = value(v)).empty()) return error;
            long long n;
            // Zero is allowed and still counts as given, because frames is an optional: the run
            // then loads its scene and steps no frame.
            if (!parseInteger(v, n) || n < 0 || n > kMaxFrames)
                return "--frames needs a whole number of frames from 0 to " + std::to_string(kMaxFrames) + ", got \"" + v + "\"";
            out.frames = n;
        } else if (a == "--seconds") {
            if (!(error = value(v)).empty()) return error;
            double s;
            if (!parseNumber(v, s) || s < 0) return "--seconds needs a number of seconds, got \"" + v + "\"";
            out.seconds = s;
        } else if (a == "--fixed-dt") {
            if (!(error = value(v)).empty()) return error;
            double s;
            if (!parseNumber(v, s) || s < kMinFrameTime || s > double(Time::kMaxDeltaTime))
                return "--fixed-dt needs seconds from 0.0001 to 0.333, got \"" + v + "\"";
            out.fixedDeltaTime = float(s);
        } else if (a == "--seed") {
            if (!(error = value(v)).empty()) return error;
            long long n;
            // Read as a signed number, so seeds stop at 2^63 - 1 although the field is unsigned.
            if (!parseInteger(v, n) || n < 0) return "--seed needs a whole number, got \"" + v + "\"";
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
    // Clashes are tested after the loop so that the order of the options does not matter. The
    // optionals are tested for presence, not value: "--frames 0 --seconds 0" is refused too.
    if (!out.scene.empty() && !out.sceneFile.empty()) return "--scene and --scene-file cannot both be given";
    if (out.frames && out.seconds) return "--frames and --seconds cannot both be given";
    if (out.touch && out.gamepad) return "--touch and --gamepad cannot both be given";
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
    std::vector<InputEvent> events;
    if (!cl.inputScript.empty()) {
        if (auto error = ScriptedInput::parseFile(cl.inputScript, events); !error.empty()) {
            std::fprintf(stderr, "stillbreath: %s\n", error.c_str());
            return 2;
        }
    }
    // Being set is enough: even STILLBREATH_HEADLESS=0 makes the run headless.
    bool headless = cl.headless || std::getenv("STILLBREATH_HEADLESS") != nullptr;
    // A run without a window plays no sound: OpenAL's null driver keeps the states without a card.
    if (headless) setenv("ALSOFT_DRIVERS", "null", 0);
    // A headless run ends by itself: after its frames or seconds, or at its script's quit.
    bool scriptQuits = std::any_of(events.begin(), events.end(), [](auto& e) { return e.kind == InputEvent::Kind::Quit; });
    // This needs the script's events, so the file has to be parsed before it. "--frames 0"
    // satisfies the test, as only presence counts.
    if (headless && !cl.frames && !cl.seconds && !scriptQuits) {
        std::string why = cl.inputScript.empty() ? "" : " (" + cl.inputScript + " has no quit)";
        std::fprintf(stderr, "stillbreath: --headless needs --frames, --seconds or an --input-script that quits%s\n",
                     why.c_str());
        return 2;
    }

    if (!headless) {
        // Without a display the game would draw into nothing for ever.
        if (auto problem = Window::displayProblem(); !problem.empty()) {
            std::fprintf(stderr, "stillbreath: %s; run with a display, or use --headless\n", problem.c_str());
            return 2;
        }
    }

    EngineOptions options;
    options.headless = headless;
    options.touch = cl.touch;
    options.fixedDeltaTime = cl.fixedDeltaTime;
    // Without a window each step counts as 1/60 s unless --fixed-dt says otherwise, so 600 frames
    // make ten seconds of frame time however fast the machine is. With a window an omitted value
    // stays empty.
    if (!options.fixedDeltaTime && headless) options.fixedDeltaTime = 1.0f / 60.0f;
    // value_or computes its argument first, so the random device is read even when --seed is
    // given.
    options.seed = cl.seed.value_or(uint64_t(std::random_device{}()));
    options.prefsFile = cl.prefsFile;
    options.screenshotDir = cl.screenshotDir;
    options.locale = cl.locale;
    if (!cl.screenshotDir.empty()) {
        std::error_code ec;
        // A directory that already exists makes this return false without an error, so ec is what
        // has to be tested.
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
            auto list = engine.buildList();
            // With no scene named, MainMenu wins, then the first entry of the build list; only
            // when both are lacking does the name stay empty and become an error.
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
    // events is given up by the move, so anything that needs it, such as scriptQuits, must come
    // earlier. script is declared after engine and is therefore destroyed before it.
    ScriptedInput script(std::move(events));
    if (!cl.inputScript.empty()) script.attach(engine);

    // quitRequested is tested before each step in both loops here, so a script's quit also cuts a
    // --frames run short.
    if (headless) {
        // A scripted run goes as fast as it can: its frame time is fixed.
        if (cl.frames)
            for (long long i = 0; i < *cl.frames && !engine.quitRequested(); ++i) engine.step();
        else if (cl.seconds) engine.stepSeconds(*cl.seconds);
        else
            while (!engine.quitRequested()) engine.step();
    } else {
        // Real time: the window's vsync paces the loop, or the pacer sleeps out each frame.
        auto* window = engine.system<Window>();
        if (!window || !window->hasGraphics()) {
            std::fprintf(stderr, "stillbreath: no window could open; run with a display, or use --headless\n");
            return 2;
        }
        platform::FramePacer pacer(window->refreshRate(), window->vsync());
        long long frames = 0;
        // Counts from the clock after loading: at 0.5 s with --seconds 2 the end is 2.499999999.
        // The tiny slack keeps rounding in the summed frame times from costing one extra frame.
        // Without --seconds the value is not used.
        double end = engine.clock().unscaledTime + cl.seconds.value_or(0) - 1e-9;
        while (!engine.quitRequested()) {
            if (cl.frames && frames >= *cl.frames) break;
            if (cl.seconds && engine.clock().unscaledTime >= end) break;
            engine.step();
            ++frames;
            pacer.frameDone();
            // Away from the player game time stands still: a few frames a second keep the window
            // answering without spending the battery on frames nobody sees.
            if (!engine.input().inForeground()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    // Comes after the last step, so the dump holds the scene as the run left it.
    if (!cl.dumpScene.empty() && engine.scene()) {
        if (auto e = engine.writeDump(cl.dumpScene); !e.empty()) {
            std::fprintf(stderr, "stillbreath: %s\n", e.c_str());
            return 2;
        }
    }
    return 0;
}

}  // namespace sb::app
