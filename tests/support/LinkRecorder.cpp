/*
 * Writes a small shell script into a temporary directory and points an environment variable at it;
 * the script leaves its result in a file there, which take() and ran() poll for because the opener
 * runs as a separate process.
 */
#include "tests/support/LinkRecorder.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace sb::test {

namespace {
constexpr const char* kVariable = "STILLBREATH_LINK_OPENER";
}

LinkRecorder::LinkRecorder() : program_(dir_.file("opener")) {
    // Written aside and renamed, so a reader never sees half a line.
    std::ofstream(program_) << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"" << dir_.file("out.tmp") << "\"\nmv \""
                            << dir_.file("out.tmp") << "\" \"" << dir_.file("out") << "\"\n";
    chmod(program_.c_str(), 0755);
    // An unset variable leaves previous_ empty, unlike one set to an empty string, so the
    // destructor can restore either state.
    if (const char* v = std::getenv(kVariable)) previous_ = v;
    // Overwrites on purpose: a Harness built earlier has already set this variable.
    setenv(kVariable, program_.c_str(), 1);
}

LinkRecorder::~LinkRecorder() {
    if (previous_) setenv(kVariable, previous_->c_str(), 1);
    else unsetenv(kVariable);
}

std::string LinkRecorder::take() {
    std::string out = dir_.file("out");
    for (int i = 0; i < 500 && !std::filesystem::exists(out); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(out);
    std::stringstream ss;
    ss << in.rdbuf();
    std::error_code ec;
    std::filesystem::remove(out, ec);
    return ss.str();
}

bool LinkRecorder::ran() {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return std::filesystem::exists(dir_.file("out"));
}

}  // namespace sb::test
