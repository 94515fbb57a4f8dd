#pragma once
// A stand-in for the system's link opener: a tiny program that writes down how many arguments it
// got and the first one. While a recorder lives, the game's links go to it.
#include <optional>
#include <string>

#include "tests/support/Harness.h"

namespace sb::test {

class LinkRecorder {
public:
    LinkRecorder();
    ~LinkRecorder();
    LinkRecorder(const LinkRecorder&) = delete;
    LinkRecorder& operator=(const LinkRecorder&) = delete;

    const std::string& program() const { return program_; }
    // "COUNT|FIRST ARGUMENT" of the opener's one run, waiting a few seconds for it; empty if it
    // never ran. Clears it for the next run.
    std::string take();
    // Whether the opener ran at all, after a short wait.
    bool ran();

private:
    TempDir dir_;
    std::string program_;
    std::optional<std::string> previous_;
};

}  // namespace sb::test
