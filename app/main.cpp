/*
 * Drops the program name, parses the other arguments and runs them; a parse error is printed with
 * the usage text and gives status 2.
 */
#include <cstdio>

#include "app/CommandLine.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    sb::app::CommandLine commandLine;
    if (auto error = sb::app::parseCommandLine(args, commandLine); !error.empty()) {
        std::fprintf(stderr, "stillbreath: %s\n%s", error.c_str(), sb::app::usage().c_str());
        return 2;
    }
    return sb::app::run(commandLine);
}
