/*
 * Checks the rotation, easing and random helpers against results worked out by hand. Rotations are
 * compared by what they do to a vector, since two different quaternions can stand for the same
 * turn. The random tests reseed the engine's shared sequence before they compare draws, because
 * what it gives next depends on everything drawn before.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Random.h"

using namespace sb;

namespace {
// The tolerance is absolute and applies to each component by itself. Angles in degrees that went
// there and back need the wider one passed below.
void expectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(Math, EulerAppliesZThenXThenY) {
    // Yaw 90 turns forward to the right; pitch 90 looks down; roll 90 turns right to up.
    expectNear(math::euler(0, 90, 0) * Vec3(0, 0, 1), Vec3(1, 0, 0));
    expectNear(math::euler(90, 0, 0) * Vec3(0, 0, 1), Vec3(0, -1, 0));
    expectNear(math::euler(0, 0, 90) * Vec3(1, 0, 0), Vec3(0, 1, 0));
    // z first, then x, then y: the combined rotation equals the three applied in that order.
    Quat q = math::euler(30, 45, 60);
    // A quaternion product applies its rightmost factor first, so the turn about z stands last
    // here.
    Quat ordered = math::angleAxis(45, {0, 1, 0}) * math::angleAxis(30, {1, 0, 0}) * math::angleAxis(60, {0, 0, 1});
    expectNear(q * Vec3(0.3f, 0.5f, 0.8f), ordered * Vec3(0.3f, 0.5f, 0.8f));
    // The angles themselves are compared, not the rotations, so 350 must come back as 350 and not
    // as -10.
    for (Vec3 e : {Vec3(30, 45, 60), Vec3(10, 350, 0), Vec3(0, 90, 0), Vec3(80, 200, 10)})
        expectNear(math::eulerAngles(math::euler(e)), e, 1e-2f);
}

TEST(Math, LookRotationSlerpAndAngles) {
    Quat look = math::lookRotation(Vec3(1, 0, 1), Vec3(0, 1, 0));
    // The direction passed in has length √2; only where it points should count, so the expected
    // forward is the unit vector.
    expectNear(look * Vec3(0, 0, 1), glm::normalize(Vec3(1, 0, 1)));
    expectNear(look * Vec3(0, 1, 0), Vec3(0, 1, 0));
    expectNear(math::lookRotation(Vec3(0, 1, 0)) * Vec3(0, 0, 1), Vec3(0, 1, 0));  // along up: still valid

    Quat a = math::euler(0, 0, 0), b = math::euler(0, 90, 0);
    expectNear(math::slerp(a, b, 0.5f) * Vec3(0, 0, 1), math::euler(0, 45, 0) * Vec3(0, 0, 1));
    expectNear(math::slerp(a, b, 7) * Vec3(0, 0, 1), Vec3(1, 0, 0));   // clamped to 1
    expectNear(math::slerp(a, b, -3) * Vec3(0, 0, 1), Vec3(0, 0, 1));  // clamped to 0
    // The shorter arc: from 0 to 270 degrees goes -90, not +270.
    expectNear(math::slerp(a, math::euler(0, 270, 0), 0.5f) * Vec3(0, 0, 1), math::euler(0, -45, 0) * Vec3(0, 0, 1));

    EXPECT_NEAR(math::angle(Vec3(1, 0, 0), Vec3(0, 0, 1)), 90, 1e-4);
    // The second vector has length 2: the angle is in degrees and does not depend on length.
    EXPECT_NEAR(math::angle(Vec3(1, 0, 0), Vec3(-2, 0, 0)), 180, 1e-4);
    // A zero vector has no direction, and the result is defined as 0 instead of a division by
    // zero.
    EXPECT_EQ(math::angle(Vec3(0), Vec3(1, 0, 0)), 0);
    // A length of 0.000009 counts as zero and gives the zero vector, while 0.00002 on the next
    // line is still scaled up to length 1.
    EXPECT_EQ(math::normalized(Vec3(0.000009f, 0, 0)), Vec3(0));
    expectNear(math::normalized(Vec3(0.00002f, 0, 0)), Vec3(1, 0, 0));
    expectNear(math::moveTowards(Vec3(0), Vec3(10, 0, 0), 3), Vec3(3, 0, 0));
    // The target is 1 away and the step is 3, so the move ends on the target and does not
    // overshoot.
    expectNear(math::moveTowards(Vec3(0), Vec3(1, 0, 0), 3), Vec3(1, 0, 0));
}

TEST(Math, EasingLimitsTheFactor) {
    EXPECT_FLOAT_EQ(math::ease(0, 10, 5, 0.1f), 5);   // f = 0.5
    EXPECT_FLOAT_EQ(math::ease(0, 10, 5, 1), 10);     // f limited to 1
    EXPECT_FLOAT_EQ(math::ease(4, 10, 5, 0), 4);      // no time, no change
    // The factor is 2 × 0.25 = 0.5, so red comes out halfway between 0 and 1.
    Color c = math::ease(Color(0, 0, 0, 1), Color(1, 0, 0, 1), 2, 0.25f);
    EXPECT_FLOAT_EQ(c.r, 0.5f);
}

TEST(Random, RangesAndRepeatability) {
    Random::seed(7);
    float first = Random::value();
    Random::seed(7);
    EXPECT_EQ(Random::value(), first);
    bool sawLow = false, sawHigh = false;
    for (int i = 0; i < 20000; ++i) {
        int n = Random::range(0, 3);
        ASSERT_GE(n, 0);
        ASSERT_LT(n, 3);  // the upper end is excluded
        float f = Random::range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
        sawLow |= n == 0;
        // 2 is the highest value that `range(0, 3)` can give, so seeing both 0 and 2 shows that
        // neither end is cut off.
        sawHigh |= n == 2;
        Vec3 u = Random::onUnitSphere();
        ASSERT_NEAR(math::length(u), 1, 1e-4);
    }
    EXPECT_TRUE(sawLow && sawHigh);
    // An empty range gives its lower bound.
    EXPECT_EQ(Random::range(5, 5), 5);
}

TEST(Random, StreamsOfTheirOwnRepeatWithTheRunAndLeaveTheGameSequenceAlone) {
    // Takes the stream by value, so its draws move a copy and leave the caller's stream where it
    // was.
    auto draws = [](RandomStream s) {
        std::vector<float> out;
        for (int i = 0; i < 4; ++i) out.push_back(s.range(0.0f, 10.0f));
        return out;
    };
    // A keyed stream depends on the run's seed as well as on its key, so the seed has to be set
    // before `forKey`.
    Random::seed(7);
    auto lamp = draws(RandomStream::forKey("Lights/Lamp1"));
    EXPECT_NE(lamp, draws(RandomStream::forKey("Lights/Lamp2"))) << "each key its own sequence";
    EXPECT_EQ(lamp, draws(RandomStream::forKey("Lights/Lamp1"))) << "the same run and key repeat";
    Random::seed(8);
    EXPECT_NE(lamp, draws(RandomStream::forKey("Lights/Lamp1"))) << "another run's seed, another sequence";

    // A stream's draws between two of the game's do not move the game's sequence.
    Random::seed(7);
    float a = Random::value(), b = Random::value();
    Random::seed(7);
    EXPECT_EQ(Random::value(), a);
    draws(RandomStream::forKey("Lights/Lamp1"));
    EXPECT_EQ(Random::value(), b);
}
