#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/runtime/Engine.h"

namespace sb::app {

struct CommandLine {
    std::string scene;
    std::string sceneFile;
    bool headless = false;
    bool touch = false;
    bool gamepad = false;  // the player's pad scheme, by the overrides of gamepadOverrides()
    std::optional<long long> frames;
    std::optional<double> seconds;
    std::optional<float> fixedDeltaTime;
    std::optional<uint64_t> seed;
    std::string inputScript;
    std::string screenshotDir;
    std::string prefsFile;
    std::string locale;
    std::vector<Engine::FieldOverride> overrides;
    std::string dumpScene;
    std::string describe;
    bool help = false;
};

// The level settings that `--gamepad` gives every level: the player's pad scheme (left stick
// walks, right stick looks, A crouches), A holding the breath as well, X using and reading.
std::vector<Engine::FieldOverride> gamepadOverrides();

// Returns an error line, empty on success.
std::string parseCommandLine(const std::vector<std::string>& args, CommandLine& out);
std::string usage();

// Runs the game as the command line says; returns the process exit status
// (0 done, 2 a bad option, file or value).
int run(const CommandLine& commandLine);

}  // namespace sb::app
