/*
 * Runs small shell scripts as link openers and checks that an address arrives as exactly one
 * argument, or that the refusal or failed start is returned and logged. The script's output file
 * is the only evidence of what it received, so tests poll for that file or give it time to appear.
 * The frame pacing test needs no process or sleep, because it passes fixed time points to the
 * deadline calculation.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/core/Log.h"
#include "engine/platform/FramePacer.h"
#include "engine/platform/Links.h"
#include "tests/support/Harness.h"

using namespace sb;

namespace {
// An opener that writes how many arguments it got and the first one.
std::string fakeOpener(const test::TempDir& dir) {
    std::string script = dir.file("opener");
    // The result is written under a temporary name and then moved, so a reader that finds "out"
    // never sees it half written. The stream is a temporary, closed at the end of this statement,
    // before the script can be run.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"" << dir.file("out.tmp") << "\"\nmv \""
                          << dir.file("out.tmp") << "\" \"" << dir.file("out") << "\"\n";
    chmod(script.c_str(), 0755);
    return script;
}

std::string waitForFile(const std::string& file) {
    // Polls for at most 500 × 10 ms, about 5 s; if the file never appears, the result is an empty
    // string and the caller's comparison fails.
    for (int i = 0; i < 500 && !std::filesystem::exists(file); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(file);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
}  // namespace

TEST(Links, TheAddressReachesTheOpenerAsOneArgumentUntouched) {
    const char* addresses[] = {
        "https://www.example.com/profile?a=1&b=2",
        "https://x.test/$(touch pwned); rm -rf / `id` 'q' \"dq\" | cat",
        "",
    };
    for (const char* address : addresses) {
        // A fresh directory for each address keeps an earlier "out" from satisfying the wait.
        test::TempDir dir;
        ASSERT_TRUE(platform::openLinkWith(fakeOpener(dir), address));
        // The empty address must still be passed as an argument, giving "1|" and not "0|".
        EXPECT_EQ(waitForFile(dir.file("out")), std::string("1|") + address);
        EXPECT_FALSE(std::filesystem::exists("pwned"));
    }
}

TEST(Links, AnAddressThatLooksLikeAnOptionIsRefused) {
    LogCapture log;
    test::TempDir dir;
    EXPECT_FALSE(platform::openLinkWith(fakeOpener(dir), "--help"));
    EXPECT_EQ(log.errorCount(), 1);
    // An opener started by mistake would need a moment to write, so checking at once would prove
    // nothing.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(std::filesystem::exists(dir.file("out")));
}

TEST(Links, AMissingOpenerIsReported) {
    LogCapture log;
    EXPECT_FALSE(platform::openLinkWith("/nonexistent/opener", "https://example.com"));
    EXPECT_TRUE(log.contains("cannot start /nonexistent/opener"));
}

TEST(FramePacer, NextFrameKeepsTheBeatOrStartsOverWhenFarBehind) {
    using C = platform::FramePacer::Clock;
    using std::chrono::milliseconds;
    C::time_point t0{};
    struct Case {
        int previousMs, nowMs, expectedMs;
    } cases[] = {
        {0, 5, 16},    // early: wait for the next beat
        {0, 20, 16},   // a little late: keep the beat, no wait
        {0, 40, 40},   // more than a frame behind: start over from now
        {16, 16, 32},  // exactly on time
    };
    for (const Case& c : cases) {
        // With a 16 ms frame the beat after 0 is 16. At 20 it is 4 ms late and kept; at 40 it is
        // 24 ms late, more than a frame, so 40 becomes the new base.
        auto next = platform::FramePacer::nextDeadline(t0 + milliseconds(c.previousMs), t0 + milliseconds(c.nowMs),
                                                       milliseconds(16));
        EXPECT_EQ(next, t0 + milliseconds(c.expectedMs)) << c.previousMs << " " << c.nowMs;
    }
}
