// What the creature perceives: the close-range sense that holding the breath defeats, sight in
// its cone unless a wall is in between, touch, nothing of a hidden player, and the camping ambush.
#include <cmath>

#include "tests/game/creature/CreatureLevel.h"

namespace creature_test {
namespace {

Vec3 atAngle(float degrees, float distance) {
    float r = degrees * math::kDegToRad;
    return {std::sin(r) * distance, 0, std::cos(r) * distance};
}

TEST(CreaturePerception, FollowsTheTableOfDistancesBreathConeAndWalls) {
    struct Case {
        const char* label;
        Vec3 offset;         // player from the head, world axes (the creature faces +Z)
        bool breathHeld;
        bool detected;
        Vec3 spot{0, 0, 0};  // where the creature stands
        float viewAngle = 90;
        float headYaw = 0;   // the eye point's own turn, which the cone ignores
        bool emptyMask = false;
        int wall = 0;        // 1: a wall lies between head and player; -1: a wall lies between body and player only
    };
    const Case cases[] = {
        {"sensed at exactly proximitySense, behind", {0, 0, -2}, false, true},
        {"not sensed just beyond proximitySense, behind", {0, 0, -2.01f}, false, false},
        {"breath held at 1.5 behind: nothing", {0, 0, -1.5f}, true, false},
        {"breath held at 1.5 ahead: seen", {0, 0, 1.5f}, true, true},
        {"breath held at exactly physicalCollisionDistance behind: touched", {0, 0, -0.8f}, true, true},
        {"breath held just beyond physicalCollisionDistance behind: nothing", {0, 0, -0.81f}, true, false},
        {"breath held at 0.5 to the side: touched", {0.5f, 0, 0}, true, true},
        {"seen just inside viewDistance", {0, 0, 14.99f}, true, true},
        {"not seen at exactly viewDistance", {0, 0, 15}, true, false},
        {"not seen at exactly viewDistance, breathing", {0, 0, 15}, false, false},
        {"seen 44 degrees off the body's axis", atAngle(44, 6), true, true},
        {"not seen 46 degrees off the body's axis", atAngle(46, 6), true, false},
        {"not seen at exactly half the view angle", {6, 0, 0}, true, false, {0, 0, 0}, 180},
        {"seen just inside half the view angle", {6, 0, 0.01f}, true, true, {0, 0, 0}, 180},
        {"the cone follows the body, not the eye point: ahead is seen", {0, 0, 6}, true, true, {0, 0, 0}, 90, 90},
        {"the cone follows the body, not the eye point: where the eyes turn is not", {6, 0, 0}, true, false, {0, 0, 0}, 90, 90},
        {"a player close below the eye point is outside the cone", {0, -0.6f, 0.55f}, true, false},
        {"a wall between hides the player", {4, 0, 10}, true, false, {0, 0, 0}, 90, 0, false, 1},
        {"a wall on no layer of the mask hides nothing", {4, 0, 10}, true, true, {0, 0, 0}, 90, 0, true, 1},
        {"the ray starts at the head: over a low wall", {-4, 0, 8}, true, true, {0, 0, 0}, 90, 0, false, -1},
        {"sensed through a wall", {0, 0, -1.5f}, false, true, {10, 0, 0}, 90, 0, false, 1},
        {"touched through a wall", {0, 0, -0.75f}, true, true, {10, 0, 0}, 90, 0, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Level l;
        l.ai->roarChance = 0;
        l.ai->viewAngle = c.viewAngle;
        if (c.emptyMask) l.ai->obstacleMask = LayerMask::none();
        l.head->setLocalRotation(math::euler(0, c.headYaw, 0));
        l.placeCreature(c.spot);
        l.start();
        ASSERT_EQ(l.state(), State::Patrolling);
        Vec3 head = l.head->position();
        ASSERT_EQ(head.x, c.spot.x);  // the offsets are exact from here
        ASSERT_EQ(head.z, c.spot.z);
        ASSERT_EQ(l.body->forward(), Vec3(0, 0, 1));
        Vec3 target = head + c.offset;
        if (c.wall != 0) {
            LayerMask walls = LayerMask::of(*Layers::fromName("Walls"));
            Vec3 from = c.wall > 0 ? head : l.body->position();
            ASSERT_TRUE(Physics::raycast(from, math::normalized(target - from), math::distance(from, target), walls));
            if (c.wall < 0) {
                ASSERT_FALSE(Physics::raycast(head, math::normalized(target - head), math::distance(head, target), walls));
            }
        }
        l.holdBreath(c.breathHeld);
        l.put(target);
        l.h.step();
        EXPECT_EQ(l.inSight(), c.detected);
        EXPECT_EQ(l.state() != State::Patrolling, c.detected) << name(l.state());
        if (c.detected) {
            EXPECT_LT(math::distance(l.vector("lastKnownPosition"), target), 1e-3f);
        }
    }
}

// Collider off: in Patrolling, Searching and Chasing nothing is perceived at any distance and
// the sight flag is cleared every frame; a roar goes on facing the player without perceiving;
// a camping creature waits.
TEST(CreaturePerception, AHiddenPlayerIsNeverPerceived) {
    const State states[] = {State::Patrolling, State::Searching, State::Chasing, State::Roaring, State::Camping};
    for (State s : states) {
        SCOPED_TRACE(name(s));
        Level l;
        l.start();
        switch (s) {
            case State::Searching: l.toSearching(); break;
            case State::Chasing: l.toChasing(); break;
            case State::Roaring: l.toRoaring(); break;
            case State::Camping: l.toCamping(); break;
            default: break;
        }
        bool sightBefore = l.inSight();
        Vec3 knownBefore = l.vector("lastKnownPosition");
        l.hide(true);
        l.ai->roarChance = 0.5f;
        // The chase kills a hidden player it comes within reach of, so it is kept 4 m away.
        float distance = s == State::Chasing ? 4.0f : 0.5f;
        auto placeAhead = [&](int i) {
            l.put(l.body->position() + l.body->forward() * distance + l.body->right() * float(i % 5 - 2) * 0.1f);
        };
        for (int i = 0; i < 40; ++i) {
            placeAhead(i);
            l.h.step();
            ASSERT_EQ(l.state(), s) << "frame " << i;
            // Roaring and camping perception leave the flag as it was; the others clear it.
            bool keeps = s == State::Roaring || s == State::Camping;
            EXPECT_EQ(l.inSight(), keeps && sightBefore);
            EXPECT_EQ(l.vector("lastKnownPosition"), knownBefore);
            if (s == State::Roaring) {
                EXPECT_LT(facingError(l.body, l.player->transform()->position()), 0.1f);
            }
        }
        // Out of hiding it is perceived again (the roar still perceives nothing).
        l.hide(false);
        placeAhead(0);
        l.h.step();
        Vec3 out = l.player->transform()->position();
        switch (s) {
            case State::Patrolling:
            case State::Searching: EXPECT_TRUE(l.inSight()); break;
            case State::Chasing: EXPECT_LT(math::distance(l.vector("lastKnownPosition"), out), 1e-3f); break;
            case State::Roaring: EXPECT_EQ(l.vector("lastKnownPosition"), knownBefore); break;
            case State::Camping: EXPECT_EQ(l.state(), State::Attacking); break;
            default: break;
        }
    }
}

TEST(CreaturePerception, TheCampingAmbushStrikesThroughWallsWithinViewDistance) {
    struct Case {
        const char* label;
        Vec3 offset;  // player from the camping creature's body
        bool attacks;
    };
    const Case cases[] = {
        {"through the tall wall", {4, 0, 10}, true},
        {"behind it", {0, 0, -3}, true},
        {"just inside viewDistance", {0, 0, -14.99f}, true},
        {"at exactly viewDistance", {0, 0, -15}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Level l;
        l.start();
        l.toCamping("CampHere");
        l.placeCreature({0, 0, 0});
        l.h.step();
        ASSERT_TRUE(l.agent->isStopped()) << "it has arrived";
        ASSERT_LT(facingError(l.body, l.h.find("CampHere")->transform()->position()), 0.1f) << "facing the exit";
        Vec3 c0 = l.body->position();
        l.put(c0 + c.offset);
        l.h.step(5);
        ASSERT_EQ(l.state(), State::Camping) << "nothing while the player hides";
        l.hide(false);  // steps out
        l.h.step();
        EXPECT_EQ(l.state(), c.attacks ? State::Attacking : State::Camping);
    }
}

}  // namespace
}  // namespace creature_test
