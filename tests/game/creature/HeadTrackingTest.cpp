// The creature's face turns toward the player it hunts, within its limits, and back at rest.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/creature/HeadTracking.h"
#include "game/creature/SmartEnemyAI.h"
#include "tests/game/player/PlayerRoom.h"
#include "tests/support/Harness.h"

using namespace sb;
using game::SmartEnemyAI;
using State = SmartEnemyAI::State;

namespace {

// The creature's brain is switched off, so the test sets its state; its head (turned `headYaw`
// by the animation, say) carries the face, 1.6 m up.
std::string scene(float headYaw, Vec3 player) {
    char text[1600];
    std::snprintf(text, sizeof text, R"({ "objects": [
        { "name": "Player", "position": [%g, %g, %g] },
        { "name": "Creature", "components": [
            { "type": "SmartEnemyAI", "enabled": false, "player": "Player" },
            { "type": "HeadTracking", "creature": "Creature", "face": "Creature/Head/Face" } ],
          "children": [
            { "name": "Head", "position": [0, 1.6, 0], "rotation": [0, %g, 0], "children": [{ "name": "Face" }] } ] } ] })",
                  player.x, player.y, player.z, headYaw);
    return text;
}

// Where the face looks, in its head's frame: (yaw, pitch) in degrees.
Vec2 gaze(const Transform& face) {
    Vec3 f = face.localRotation() * Vec3(0, 0, 1);
    return {std::atan2(f.x, f.z) * math::kRadToDeg, std::atan2(-f.y, std::sqrt(f.x * f.x + f.z * f.z)) * math::kRadToDeg};
}

}  // namespace

TEST(HeadTracking, DesignerSeesFieldsAndDefaults) {
    sb::test::expectDesignerView("HeadTracking",
                                   {{"creature", "", nullptr, "Whose prey the face follows"},
                                    {"face", "", nullptr, "The part that turns, below the animated head"},
                                    {"lookHeight", "", 0.6, "Metres above the player's origin to look at"},
                                    {"maxYaw", "", 70.0, "Degrees to either side"},
                                    {"maxPitch", "", 35.0, "Degrees up or down"},
                                    {"turnRate", "", 6.0}});
}

TEST(HeadTracking, FaceFollowsThePlayerWhileHuntedWithinItsLimits) {
    // The player's eyes are 0.6 m above its origin; the face is 1.6 m up.
    struct Case {
        const char* what;
        State state;
        float headYaw;
        Vec3 player;
        Vec2 expected;
    } cases[] = {
        {"chasing, player ahead and to the right", State::Chasing, 0, {4, 1, 4}, {45, 0}},
        {"attacking, player to the left", State::Attacking, 0, {-4, 1, 4}, {-45, 0}},
        {"in the head's own frame", State::Chasing, 30, {4, 1, 4}, {15, 0}},
        {"player behind: as far as the neck turns", State::Chasing, 0, {4, 1, -4}, {70, 0}},
        {"player far below: as far as it bends", State::Chasing, 0, {0, -20, 2}, {0, 35}},
        {"player a little below", State::Chasing, 0, {0, 0.6f, 4}, {0, 5.71f}},
        {"patrolling: the face rests", State::Patrolling, 0, {4, 1, 4}, {0, 0}},
        {"searching: the face rests", State::Searching, 0, {4, 1, 4}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::Harness h;
        ASSERT_EQ(h.loadSceneText(scene(c.headYaw, c.player)), "");
        h.get<SmartEnemyAI>("Creature")->currentState = c.state;
        h.run(2.0);
        Vec2 g = gaze(*h.find("Creature/Head/Face")->transform());
        EXPECT_NEAR(g.x, c.expected.x, 0.5f);
        EXPECT_NEAR(g.y, c.expected.y, 0.5f);
    }
}

TEST(HeadTracking, FaceEasesBackWhenTheHuntEndsAndStandsStillWhilePaused) {
    test::Harness h;
    ASSERT_EQ(h.loadSceneText(scene(0, {4, 1, 4})), "");
    auto* ai = h.get<SmartEnemyAI>("Creature");
    Transform* face = h.find("Creature/Head/Face")->transform();
    ai->currentState = State::Chasing;
    h.step(3);  // part of the way: it eases, it does not snap
    float early = gaze(*face).x;
    EXPECT_GT(early, 5.0f);
    EXPECT_LT(early, 40.0f);
    h.run(2.0);
    Time::setTimeScale(0);
    ai->currentState = State::Patrolling;
    h.run(1.0);
    EXPECT_NEAR(gaze(*face).x, 45, 0.5f);
    Time::setTimeScale(1);
    h.run(2.0);
    EXPECT_NEAR(gaze(*face).x, 0, 0.5f);
}
