// Command lines of any shape must parse or be refused with a message, never crash. Arguments
// are the input split at zero bytes, as the system hands them over.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args;
    std::string arg;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(std::move(arg));
            arg.clear();
        } else {
            arg += char(data[i]);
        }
    }
    if (!arg.empty()) args.push_back(std::move(arg));
    sb::app::CommandLine commandLine;
    std::string error = sb::app::parseCommandLine(args, commandLine);
    // What parses holds values the run can use.
    if (error.empty()) {
        if (commandLine.frames && (*commandLine.frames < 0 || *commandLine.frames > (1ll << 30))) std::abort();
        if (commandLine.fixedDeltaTime && !(*commandLine.fixedDeltaTime > 0)) std::abort();
        if (!commandLine.scene.empty() && !commandLine.sceneFile.empty()) std::abort();
    }
    return 0;
}
