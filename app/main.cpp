/*
 * Hands the arguments after the program name to the parser, then runs the result; a parse error
 * ends the process with 2.
 */
#include <cstdio>

#include "app/CommandLine.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    sb::app::CommandLine commandLine;
    if (auto error = sb::app::parseCommandLine(args, commandLine); !error.empty()) {
        // One line: the usage is there for --help.
        std::fprintf(stderr, "stillbreath: %s (see --help)\n", error.c_str());
        return 2;
    }
    return sb::app::run(commandLine);
}
