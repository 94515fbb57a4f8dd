/*
 * Checks how web links are handed to an opener program and how the next frame's deadline is
 * chosen. A LinkRecorder stands in as the opener, so each link test can compare what openLinkWith
 * or openLink passed on, or see that nothing was started. Refusals and failures to start must also
 * appear in a LogCapture created before the call. The pacing test needs no waiting, as it works on
 * fixed time points.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/platform/FramePacer.h"
#include "engine/platform/Links.h"
#include "tests/support/Harness.h"
#include "tests/support/LinkRecorder.h"

using namespace sb;

TEST(Links, TheAddressReachesTheOpenerAsOneArgumentUntouched) {
    const char* addresses[] = {
        "https://www.example.com/profile?a=1&b=2",
        "https://x.test/$(touch pwned); rm -rf / `id` 'q' \"dq\" | cat",
        "HTTP://EXAMPLE.COM/Upper",
    };
    for (const char* address : addresses) {
        test::LinkRecorder opener;
        ASSERT_TRUE(platform::openLinkWith(opener.program(), address));
        EXPECT_EQ(opener.take(), std::string("1|") + address);
        // A shell would run the touch inside the second address and leave this file in the working
        // directory.
        EXPECT_FALSE(std::filesystem::exists("pwned"));
    }
}

TEST(Links, AnythingButAWebAddressIsRefused) {
    // Options, local files and programs, other schemes: the opener would act on each of them.
    const char* addresses[] = {"", "--help", "-https://example.com", "file:///etc/passwd", "/usr/bin/xterm",
                               "javascript:alert(1)", "https:/example.com", " https://example.com"};
    for (const char* address : addresses) {
        LogCapture log;
        test::LinkRecorder opener;
        EXPECT_FALSE(platform::openLinkWith(opener.program(), address)) << address;
        EXPECT_EQ(log.errorCount(), 1) << address;
        EXPECT_FALSE(opener.ran()) << address;
    }
}

TEST(Links, OpenLinkUsesTheOpenerNamedInTheEnvironment) {
    // The recorder is not passed to openLink, so it has to exist before the call for the
    // environment to name it.
    test::LinkRecorder opener;
    ASSERT_TRUE(platform::openLink("https://example.com/a"));
    EXPECT_EQ(opener.take(), "1|https://example.com/a");
}

TEST(Links, AMissingOpenerIsReported) {
    LogCapture log;
    EXPECT_FALSE(platform::openLinkWith("/nonexistent/opener", "https://example.com"));
    EXPECT_TRUE(log.contains("cannot start /nonexistent/opener"));
}

TEST(FramePacer, NextFrameKeepsTheBeatOrStartsOverWhenFarBehind) {
    using C = platform::FramePacer::Clock;
    using std::chrono::milliseconds;
    // Any fixed origin will do, because nextDeadline gets both the previous deadline and the
    // current time as arguments.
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
        auto next = platform::FramePacer::nextDeadline(t0 + milliseconds(c.previousMs), t0 + milliseconds(c.nowMs),
                                                       milliseconds(16));
        EXPECT_EQ(next, t0 + milliseconds(c.expectedMs)) << c.previousMs << " " << c.nowMs;
    }
}
