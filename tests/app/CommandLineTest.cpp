/*
 * Checks the command line from the outside and the inside. Most tests run the built game through
 * runGame in a temporary directory, then compare its exit status, its printed text and the scene
 * dump it leaves behind; a few call parseCommandLine directly. A good run exits with 0 and writes
 * the dump, while a refused one exits with 2, prints a single line and writes nothing.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>

#include <fstream>
#include <sstream>

#include "app/CommandLine.h"
#include "engine/data/Json.h"
#include "tests/support/Harness.h"

using namespace sb;

namespace {
// The outcome of one run; status is -1 if the shell did not exit normally, which matches neither
// the 0 nor the 2 the tests expect.
struct Result {
    int status;
    std::string output;  // stdout and stderr
    std::string errors;  // stderr alone
};

// A file that cannot be opened reads as an empty string.
std::string readAll(const std::string& file) {
    std::ifstream in(file);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Runs the game binary; arguments are ours, without quotes. A run that hangs is stopped, so a
// hang fails the test instead of the suite.
Result runGame(const std::string& args, const test::TempDir& dir, const std::string& environment = "") {
    // Each run overwrites both files, so a test may call this repeatedly with the same directory.
    std::string out = dir.file("out.txt"), err = dir.file("err.txt");
    // The environment text is handed to env, so it can hold NAME=value pairs as well as -u NAME to
    // remove a variable. The shell splits args at spaces, so paths in it must have none.
    std::string command = "timeout -s KILL 120 env " + environment + " " + std::string(STILLBREATH_BINARY) + " " +
                          args + " >" + out + " 2>" + err;
    int raw = std::system(command.c_str());
    // In output, all of stdout comes before all of stderr, whatever order they were printed in.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readAll(out) + readAll(err), readAll(err)};
}

const std::string kScene = std::string(STILLBREATH_TEST_DATA) + "/scenes/Plain.json";
}  // namespace

TEST(CommandLine, HeadlessRunWritesTheDump) {
    test::TempDir dir;
    std::string dump = dir.file("dump.json");
    auto r = runGame("--headless --scene-file " + kScene + " --frames 30 --fixed-dt 0.02 --seed 3 --prefs " +
                         dir.file("p.json") + " --dump-scene " + dump,
                     dir);
    // Fatal on failure, because without a dump the parsing below has nothing to read.
    ASSERT_EQ(r.status, 0) << r.output;
    std::ifstream in(dump);
    Json d = Json::parse(in);
    EXPECT_EQ(d["scene"], "Plain");
    EXPECT_EQ(d["frame"], 30);
    // 30 frames of 0.02 s each.
    EXPECT_EQ(d["time"], 0.6);
    EXPECT_EQ(d["timeScale"], 1.0);
    // Fatal too: the lines below index up to the third object.
    ASSERT_EQ(d["objects"].size(), 3u);
    EXPECT_EQ(d["objects"][1]["path"], "Room/Lamp");
    EXPECT_EQ(d["objects"][1]["rotation"], Json::parse("[90.0, 0.0, 0.0]"));
    EXPECT_EQ(d["objects"][2]["tag"], "Player");
    EXPECT_EQ(d["objects"][2]["layer"], 3);
}

TEST(CommandLine, BadOptionsFilesAndValuesExitWithStatusTwoAndOneLine) {
    test::TempDir dir;
    std::string badScene = dir.file("Bad.json");
    std::ofstream(badScene) << R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})";
    std::string badScript = dir.file("bad.txt");
    std::ofstream(badScript) << "0 key W down\n1 dance\n";
    std::string endless = dir.file("endless.txt");
    // Has no quit, and its case passes no --frames either, so nothing would ever end that run.
    std::ofstream(endless) << "0 key W down\n1 key W up\n";
    std::string fifo = dir.file("fifo");
    // Opening a pipe that has no writer blocks, so the game has to refuse it by its type before
    // reading; otherwise the run hangs until the timeout kills it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Sparse files past the cap: nothing reads them whole.
    std::string hugeScene = dir.file("Huge.json"), hugeScript = dir.file("huge.txt");
    for (auto* f : {&hugeScene, &hugeScript}) {
        std::ofstream(*f) << "{";
        // 16 << 20 is 16777216 bytes, so each file is a single byte over the limit.
        std::filesystem::resize_file(*f, (16u << 20) + 1);
    }
    // A complete, valid run, so that in the cases built on it only the input script can be at
    // fault.
    const std::string scene = "--headless --frames 1 --scene-file " + kScene;
    // Each case pairs the arguments with a piece of the expected message. Some values sit just
    // past a limit: 2147483648 is one more than a 32-bit int holds, and 1e-50 is above zero but
    // becomes 0 as a float.
    const std::pair<std::string, std::string> cases[] = {
        {"--frobnicate", "unknown option \"--frobnicate\""},
        {"--headless --scene-file /nonexistent/x.json --frames 1", "/nonexistent/x.json: no such file"},
        {"--headless --scene-file " + fifo + " --frames 1", fifo + ": not a regular file"},
        {"--headless --scene-file " + hugeScene + " --frames 1", hugeScene + ": larger than 16 MB"},
        {"--headless --frames many", "--frames needs a whole number"},
        {"--headless --frames 2147483648", "--frames needs a whole number of frames from 0 to 1073741824"},
        {"--headless --fixed-dt 0", "--fixed-dt needs seconds from 0.0001 to 0.333"},
        {"--headless --fixed-dt 1e-50 --seconds 0.1", "--fixed-dt needs seconds from 0.0001 to 0.333"},
        {"--headless --fixed-dt 0.5 --seconds 1", "--fixed-dt needs seconds from 0.0001 to 0.333"},
        {"--headless --seconds", "--seconds needs a value"},
        {"--headless --seconds nan", "--seconds needs a number"},
        {"--locale fr", "--locale takes en or pt"},
        {"--set nonsense", "--set needs PATH/Component.field=VALUE"},
        {"--headless --frames 1 --scene NoSuchScene", "not in the build list"},
        {"--headless --frames 1 --scene-file " + badScene, "object 'A', component 'Nope'"},
        {scene + " --input-script " + badScript, "bad.txt:2: unknown event"},
        {scene + " --input-script " + fifo, fifo + ": not a regular file"},
        {scene + " --input-script " + dir.path().string(), "not a regular file"},
        {scene + " --input-script /dev/zero", "/dev/zero: not a regular file"},
        {scene + " --input-script " + hugeScript, hugeScript + ": larger than 16 MB"},
        {"--headless --scene-file " + kScene, "--headless needs --frames"},
        {"--headless --scene-file " + kScene + " --input-script " + endless, "endless.txt has no quit"},
        {"--describe NoSuchType", "unknown component type"},
    };
    for (auto& [args, message] : cases) {
        std::string dump = dir.file("dump.json");
        // The case's arguments go last: "--seconds" without a value has to end the line, or it
        // would take the next option as its value.
        auto r = runGame("--prefs " + dir.file("p.json") + " --dump-scene " + dump + " " + args, dir);
        EXPECT_EQ(r.status, 2) << args << "\n" << r.output;
        // Looks in stderr alone, so a message printed to stdout does not count.
        EXPECT_NE(r.errors.find(message), std::string::npos) << args << "\n" << r.output;
        // One line, and nothing written.
        EXPECT_EQ(std::count(r.errors.begin(), r.errors.end(), '\n'), 1) << args << "\n" << r.errors;
        // The cases share both paths, so a file left by one would make the later ones fail as
        // well.
        EXPECT_FALSE(std::filesystem::exists(dump)) << args;
        EXPECT_FALSE(std::filesystem::exists(dir.file("p.json"))) << args;
    }
}

TEST(CommandLine, WithoutADisplayARunWithAWindowExitsWithOneLine) {
    test::TempDir dir;
    std::string dump = dir.file("dump.json");
    // Drops the variables that could supply a display or a headless mode, so the result does not
    // depend on the machine. SDL_VIDEODRIVER is among them because it can select an SDL driver
    // that needs no display.
    auto r = runGame("--scene-file " + kScene + " --frames 5 --prefs " + dir.file("p.json") + " --dump-scene " + dump, dir,
                     "-u STILLBREATH_HEADLESS -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
    EXPECT_EQ(r.status, 2) << r.output;
    // Compares the whole output, so stdout has to be empty as well.
    EXPECT_EQ(r.output, "stillbreath: no display to open a window on; run with a display, or use --headless\n");
    EXPECT_FALSE(std::filesystem::exists(dump));
}

TEST(CommandLine, HelpPrintsTheUsage) {
    test::TempDir dir;
    auto r = runGame("--help", dir);
    EXPECT_EQ(r.status, 0);
    // Searching backwards from position 0 can match only there, so this tests how the text begins.
    EXPECT_EQ(r.output.rfind("usage: stillbreath", 0), 0u) << r.output;
    EXPECT_NE(r.output.find("--input-script FILE"), std::string::npos);
}

TEST(CommandLine, InputScriptQuitsAHeadlessRun) {
    test::TempDir dir;
    std::string script = dir.file("quit.txt");
    std::ofstream(script) << "0.5 quit\n";
    std::string dump = dir.file("dump.json");
    // No --frames here: the script's quit is what ends the run.
    auto r = runGame("--headless --scene-file " + kScene + " --input-script " + script + " --fixed-dt 0.1 --prefs " +
                         dir.file("p.json") + " --dump-scene " + dump,
                     dir);
    ASSERT_EQ(r.status, 0) << r.output;
    std::ifstream in(dump);
    // Frames start at 0, 0.1, 0.2 and so on, which makes the one at 0.5 s the sixth.
    EXPECT_EQ(Json::parse(in)["frame"], 6);  // the frame starting at 0.5 s applies the quit
}

TEST(CommandLine, ParsesRepeatedSetOptions) {
    app::CommandLine cl;
    // An empty string means success; otherwise the parser returns the message.
    ASSERT_EQ(app::parseCommandLine({"--set", "Player/PlayerMovement.controlType=Gamepad", "--set",
                                     "Player/PlayerMovement.walkSpeed=3.5"},
                                    cl),
              "");
    ASSERT_EQ(cl.overrides.size(), 2u);
    EXPECT_EQ(cl.overrides[0].objectPath, "Player");
    EXPECT_EQ(cl.overrides[0].component, "PlayerMovement");
    EXPECT_EQ(cl.overrides[0].value, "Gamepad");
    // The value arrives as a number, while "Gamepad" above stays a string.
    EXPECT_EQ(cl.overrides[1].value, 3.5);
}

TEST(CommandLine, TouchAndGamepadPlayALevelByTheirOwnControls) {
    // One row per control scheme with the values expected in the dump. Touch changes the input
    // mode and shows its controls but keeps the keyboard keys; the gamepad changes the keys and
    // leaves the mode at PC.
    struct Case {
        const char* option;
        const char* controlType;
        const char* inputMode;
        bool touchControls;
        const char* interactKey;  // also the inspector's key
        const char* breathKey;
    } cases[] = {
        {"", "KeyboardAndMouse", "PC", false, "E", "LeftControl"},
        {"--touch ", "Touchscreen", "Mobile", true, "E", "LeftControl"},
        {"--gamepad ", "Gamepad", "PC", false, "GamepadButton2", "GamepadButton0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("with \"") + c.option + "\"");
        test::TempDir dir;
        std::string dump = dir.file("dump.json");
        // The options in the table carry their own trailing space, so the empty one adds nothing
        // to the command.
        auto r = runGame(std::string("--headless ") + c.option + "--scene Level_01 --frames 3 --prefs " +
                             dir.file("p.json") + " --dump-scene " + dump,
                         dir);
        ASSERT_EQ(r.status, 0) << r.output;
        std::ifstream in(dump);
        Json d = Json::parse(in);
        // Looks up a component's field in the dump or, with a null type, whether the object is
        // active. An unknown path or component gives null, which equals none of the expected
        // values, so the check fails without a crash.
        auto field = [&](const char* path, const char* type, const char* name) -> Json {
            for (auto& o : d["objects"])
                if (o["path"] == path) {
                    if (!type) return o["active"];
                    for (auto& c : o["components"])
                        if (c["type"] == type) return c["fields"][name];
                }
            return nullptr;
        };
        EXPECT_EQ(field("Player", "PlayerMovement", "controlType"), c.controlType);
        EXPECT_EQ(field("GameSystems", "SimpleInventory", "currentInputMode"), c.inputMode);
        EXPECT_EQ(field("Canvas/TouchControls", nullptr, nullptr), c.touchControls);
        EXPECT_EQ(field("Player", "PlayerCollector", "interactKey"), c.interactKey);
        EXPECT_EQ(field("Player/PlayerCamera", "PlayerInspector", "inspectKey"), c.interactKey);
        EXPECT_EQ(field("Player", "BreathController", "pcKey"), c.breathKey);
    }
    // The pair is refused during parsing already, so no run of the game is needed.
    app::CommandLine both;
    EXPECT_EQ(app::parseCommandLine({"--touch", "--gamepad"}, both), "--touch and --gamepad cannot both be given");
}
