/*
 * Tests the command line mostly from outside: runGame() starts the real binary through the shell,
 * and the tests check its exit status, its printed text and the JSON scene dump it writes. Each
 * test keeps its files in its own temporary directory. The last test calls the parser directly and
 * inspects the parsed overrides.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include "app/CommandLine.h"
#include "engine/data/Json.h"
#include "tests/support/Harness.h"

using namespace sb;

namespace {
// status is the exit code, or -1 when the process did not exit normally, for example when a signal
// ended it. output holds both standard output and standard error.
struct Result {
    int status;
    std::string output;
};

// Runs the game binary; arguments are ours, without quotes.
Result runGame(const std::string& args, const test::TempDir& dir) {
    std::string out = dir.file("out.txt");
    // The shell splits the command at spaces, so paths passed in args must not contain any. Error
    // text is sent to the same file because the tests search it for messages.
    std::string command = std::string(STILLBREATH_BINARY) + " " + args + " >" + out + " 2>&1";
    int raw = std::system(command.c_str());
    std::ifstream in(out);
    std::stringstream ss;
    ss << in.rdbuf();
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ss.str()};
}

const std::string kScene = std::string(STILLBREATH_TEST_DATA) + "/scenes/Plain.json";
}  // namespace

TEST(CommandLine, HeadlessRunWritesTheDump) {
    test::TempDir dir;
    std::string dump = dir.file("dump.json");
    auto r = runGame("--headless --scene-file " + kScene + " --frames 30 --fixed-dt 0.02 --seed 3 --prefs " +
                         dir.file("p.json") + " --dump-scene " + dump,
                     dir);
    ASSERT_EQ(r.status, 0) << r.output;
    std::ifstream in(dump);
    Json d = Json::parse(in);
    EXPECT_EQ(d["scene"], "Plain");
    EXPECT_EQ(d["frame"], 30);
    // 30 frames of 0.02 s make 0.6 s of game time.
    EXPECT_EQ(d["time"], 0.6);
    EXPECT_EQ(d["timeScale"], 1.0);
    // Asserted rather than expected, since the lines below index into the array.
    ASSERT_EQ(d["objects"].size(), 3u);
    EXPECT_EQ(d["objects"][1]["path"], "Room/Lamp");
    EXPECT_EQ(d["objects"][1]["rotation"], Json::parse("[90.0, 0.0, 0.0]"));
    EXPECT_EQ(d["objects"][2]["tag"], "Player");
    EXPECT_EQ(d["objects"][2]["layer"], 3);
}

TEST(CommandLine, BadOptionsFilesAndValuesExitWithStatusTwo) {
    test::TempDir dir;
    std::string badScene = dir.file("Bad.json");
    std::ofstream(badScene) << R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})";
    std::string badScript = dir.file("bad.txt");
    std::ofstream(badScript) << "0 key W down\n1 dance\n";
    const std::pair<std::string, std::string> cases[] = {
        {"--frobnicate", "unknown option \"--frobnicate\""},
        {"--headless --scene-file /nonexistent/x.json --frames 1", "no such file"},
        {"--headless --frames many", "--frames needs a whole number"},
        {"--headless --fixed-dt 0", "--fixed-dt needs seconds"},
        {"--headless --seconds", "--seconds needs a value"},
        {"--locale fr", "--locale takes en or pt"},
        {"--set nonsense", "--set needs PATH/Component.field=VALUE"},
        {"--headless --frames 1 --scene NoSuchScene", "not in the build list"},
        {"--headless --frames 1 --scene-file " + badScene, "object 'A', component 'Nope'"},
        {"--headless --frames 1 --scene-file " + kScene + " --input-script " + badScript, "bad.txt:2: unknown event"},
        {"--headless --scene-file " + kScene, "--headless needs --frames"},
        {"--describe NoSuchType", "unknown component type"},
    };
    for (auto& [args, message] : cases) {
        // --prefs goes in front so that a case such as "--seconds" stays last on the line and
        // really lacks its value.
        auto r = runGame("--prefs " + dir.file("p.json") + " " + args, dir);
        // Expectations instead of assertions let the remaining cases run after a failure, and the
        // arguments are printed to show which one it was.
        EXPECT_EQ(r.status, 2) << args << "\n" << r.output;
        EXPECT_NE(r.output.find(message), std::string::npos) << args << "\n" << r.output;
    }
}

// No --frames is given: the script's quit event is what ends this headless run.
TEST(CommandLine, InputScriptQuitsAHeadlessRun) {
    test::TempDir dir;
    std::string script = dir.file("quit.txt");
    std::ofstream(script) << "0.5 quit\n";
    std::string dump = dir.file("dump.json");
    auto r = runGame("--headless --scene-file " + kScene + " --input-script " + script + " --fixed-dt 0.1 --prefs " +
                         dir.file("p.json") + " --dump-scene " + dump,
                     dir);
    ASSERT_EQ(r.status, 0) << r.output;
    std::ifstream in(dump);
    // At 0.1 s per frame the frames start at 0, 0.1 and so on, so the one starting at 0.5 is the
    // sixth.
    EXPECT_EQ(Json::parse(in)["frame"], 6);  // the frame starting at 0.5 s applies the quit
}

TEST(CommandLine, ParsesRepeatedSetOptions) {
    app::CommandLine cl;
    // The parser returns an error text, and an empty one means success.
    ASSERT_EQ(app::parseCommandLine({"--set", "Player/PlayerMovement.controlType=Gamepad", "--set",
                                     "Player/PlayerMovement.walkSpeed=3.5"},
                                    cl),
              "");
    ASSERT_EQ(cl.overrides.size(), 2u);
    EXPECT_EQ(cl.overrides[0].objectPath, "Player");
    EXPECT_EQ(cl.overrides[0].component, "PlayerMovement");
    EXPECT_EQ(cl.overrides[0].value, "Gamepad");
    // The value is stored as a number here, while "Gamepad" above stays a string.
    EXPECT_EQ(cl.overrides[1].value, 3.5);
}
