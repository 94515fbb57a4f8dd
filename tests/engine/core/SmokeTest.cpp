/*
 * Checks that a one-object scene survives three steps, each counted as a frame.
 */
#include <gtest/gtest.h>

#include "tests/support/Harness.h"

TEST(Smoke, EmptySceneSteps) {
    sb::test::Harness h;
    h.buildScene([](sb::Scene& s) { s.createObject("A"); });
    h.step(3);
    EXPECT_EQ(sb::Time::frameCount(), 3u);
}
