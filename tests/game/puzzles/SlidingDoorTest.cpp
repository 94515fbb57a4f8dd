// The sliding door: who holds it open (zone enter, stay and exit, switched-off and inactive
// colliders), its delays, pace and sounds, turning back half-way, the creature's wait, the lock,
// and the time scale. Frames last one physics step (0.02 s), so a zone event comes in the frame
// after the move that caused it.
#include <cmath>
#include <functional>

#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "game/creature/SmartEnemyAI.h"
#include "game/puzzles/SlidingDoor.h"
#include "tests/game/puzzles/PuzzleTest.h"

using namespace sb;
using namespace puzzle_test;
using game::SlidingDoor;

namespace {

constexpr float kStep = 0.02f;
// Adding a half before cutting to a whole number absorbs the rounding of 0.02, which has no exact
// binary form: 1.5 s gives 75 steps and not 74.
int steps(double seconds) { return int(seconds / kStep + 0.5); }

// On the positive z side of the door; the creature is placed at z = -0.8, the other side of the
// same zone.
const Vec3 kInside(0, 1, 0.8);

// Overrides are queued before the scene loads and one frame runs after it, so a test starts with a
// door that has already read its fields.
struct DoorRoom : test::Harness {
    explicit DoorRoom(std::vector<Engine::FieldOverride> overrides = {}) : Harness(stepOptions()) {
        for (auto& o : overrides) engine().addFieldOverride(std::move(o));
        loadSceneFile(STILLBREATH_TEST_DATA "/puzzles/SlidingDoor.json");
        step();
    }
    // Static because its result is passed to the base constructor, before any part of this object
    // exists.
    static test::HarnessOptions stepOptions() {
        test::HarnessOptions o;
        o.frameTime = kStep;
        return o;
    }
    SlidingDoor* door() { return get<SlidingDoor>("Door"); }
    // The leaf rests at a height of 1.2, so taking that off makes 0 mean closed and 3 fully open
    // with the default height.
    float leaf() { return find("Door/Leaf")->transform()->position().y - 1.2f; }  // the rise
    bool open() { return state(door(), "isOpen").get<bool>(); }
    size_t listed() { return state(door(), "objectsInZone").size(); }
    bool waiting() { return state(get<game::SmartEnemyAI>("Creature"), "isWaiting").get<bool>(); }
    bool playing() { return get<AudioSource>("Door")->isPlaying(); }
    void move(const char* who, Vec3 to) { find(who)->transform()->setPosition(to); }
    // Moves someone in or out and steps until the door's list has taken it in.
    void enter(const char* who, Vec3 at = kInside) {
        // Waits for the list to grow, so it suits someone who is not yet listed and whom the door
        // will accept. It returns right after the frame that listed them, and the tests count
        // their delays from that frame.
        size_t before = listed();
        move(who, at);
        EXPECT_TRUE(stepUntil([&] { return listed() > before; }, 5)) << who << " listed";
    }
    void leave(const char* who) {
        size_t before = listed();
        // The player goes to z = -10 and the creature to z = 10, so both end up far from the zone
        // and from each other. Building a std::string makes this compare the text and not the
        // pointers.
        move(who, Vec3(0, 1, who == std::string("Creature") ? 10 : -10));
        EXPECT_TRUE(stepUntil([&] { return listed() < before; }, 5)) << who << " dropped";
    }
    // Frames from now in which the leaf keeps still (until it moves), or moves (until it stops).
    int stillFrames() { return framesWhile(false); }
    int movingFrames() { return framesWhile(true); }
    // The frame that breaks the run has been stepped but is not counted. A call to movingFrames
    // after stillFrames therefore misses the first moving frame, which is why callers add 1. The
    // limit of 2000 ends the loop for a leaf that never changes.
    int framesWhile(bool moving) {
        int n = 0;
        while (n < 2000) {
            float before = leaf();
            step();
            // Less than a millimetre in a frame counts as standing still, which at 0.02 s means
            // any pace under 0.05 m/s; slower doors cannot be measured this way.
            if ((std::fabs(leaf() - before) > 1e-3f) != moving) break;
            ++n;
        }
        return n;
    }
};

}  // namespace

TEST(SlidingDoor, RisesWhileThePlayerIsInItsZoneAndComesDownAfter) {
    DoorRoom h;
    EXPECT_EQ(h.get<Light>("Door/Light")->color, Color::green()) << "an unlocked door shows green";
    h.enter("Player");
    EXPECT_TRUE(h.open());
    // The frame that lists the player also sets the door open, but the leaf does not move until
    // the frame after.
    EXPECT_EQ(h.leaf(), 0.0f) << "the opening waits at least a frame";
    EXPECT_TRUE(startedSounds(h).empty());
    h.step();
    EXPECT_NEAR(h.leaf(), 2 * kStep, 1e-5f) << "then rises at 2 m/s";
    EXPECT_EQ(countOf(startedSounds(h), "door_slide.wav"), 1);
    // 3 m at 2 m/s: a second and a half; the slide's sound stops where the leaf does.
    EXPECT_EQ(h.movingFrames() + 1, steps(1.5));
    EXPECT_NEAR(h.leaf(), 3, 1e-5f);
    // Checked at the first still frame, where movingFrames has stopped, so the sound may not run
    // on past the end of the rise.
    EXPECT_FALSE(h.playing());
    EXPECT_EQ(countOf(startedSounds(h), "door_impact.wav"), 0) << "no thud after an opening";

    h.leave("Player");
    EXPECT_FALSE(h.open());
    // One second is 50 frames: the leaf stays up for 49 and makes its first move of 0.04 m in the
    // 50th.
    h.step(steps(1) - 1);
    EXPECT_NEAR(h.leaf(), 3, 1e-5f) << "the closing delay";
    h.step();
    EXPECT_NEAR(h.leaf(), 3 - 2 * kStep, 1e-5f);
    EXPECT_TRUE(h.playing());
    h.movingFrames();
    EXPECT_NEAR(h.leaf(), 0, 1e-5f);
    // Has to be read straight after movingFrames, because a sound counts as started only until the
    // next audio step.
    auto sounds = startedSounds(h);
    EXPECT_EQ(countOf(sounds, "door_impact.wav"), 1) << "the thud, once the leaf is down";
    EXPECT_FALSE(h.playing());
}

TEST(SlidingDoor, DelaysAndPaceAreTheDesigners) {
    struct Case {
        const char* label;
        // The waits are one less than the delay in frames, because the last frame of the delay
        // already moves the leaf: 0.5 s is 25 frames, of which 24 are still. With no delay the
        // wait is 0. In the last row 2 m at 4 m/s takes 25 frames.
        float openDelay, closeDelay, speed, height;
        // Frames the leaf stands after the frame in which the zone changed, frames it moves.
        int openWait, closeWait, moveFrames;
    } cases[] = {
        {"no delays: it moves in the next frame", 0, 0, 2, 3, 0, 0, steps(1.5)},
        {"half a second up, two down", 0.5f, 2, 2, 3, steps(0.5) - 1, steps(2) - 1, steps(1.5)},
        {"faster and lower", 0, 1, 4, 2, 0, steps(1) - 1, steps(0.5)},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.label);
        DoorRoom h({{"Door", "SlidingDoor", "openDelay", c.openDelay},
                    {"Door", "SlidingDoor", "closeDelay", c.closeDelay},
                    {"Door", "SlidingDoor", "moveSpeed", c.speed},
                    {"Door", "SlidingDoor", "moveHeight", c.height}});
        h.enter("Player");
        // Without this check a door that stays shut would send the count below through its whole
        // limit of frames.
        ASSERT_TRUE(h.open());
        EXPECT_EQ(h.stillFrames(), c.openWait);
        // stillFrames has already used up the first moving frame, so 1 is added back.
        EXPECT_EQ(h.movingFrames() + 1, c.moveFrames);
        EXPECT_NEAR(h.leaf(), c.height, 1e-5f);
        EXPECT_FALSE(h.playing()) << "the slide's sound is cut where the leaf stops";
        h.leave("Player");
        ASSERT_FALSE(h.open());
        EXPECT_EQ(h.stillFrames(), c.closeWait);
        EXPECT_EQ(h.movingFrames() + 1, c.moveFrames);
        EXPECT_NEAR(h.leaf(), 0, 1e-5f);
    }
}

TEST(SlidingDoor, OnlyTheSwitchedOnPlayerAndCreatureHoldItOpen) {
    struct Case {
        const char* label;
        // Neither step moves the player, so the door must notice the change although nobody walks
        // out of or into the zone.
        std::function<void(DoorRoom&)> drop, bringBack;  // what happens to the player inside the zone
    } cases[] = {
        {"a collider switched off (hiding) and on again",
         [](DoorRoom& h) { h.get<Collider>("Player")->setEnabled(false); },
         [](DoorRoom& h) { h.get<Collider>("Player")->setEnabled(true); }},
        {"an object deactivated and activated again", [](DoorRoom& h) { h.find("Player")->setActive(false); },
         [](DoorRoom& h) { h.find("Player")->setActive(true); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.label);
        DoorRoom h;
        h.enter("Player");
        // Used here to let the rise finish, not for its count, so that the leaf stands at 3 before
        // the player is dropped.
        h.movingFrames();
        c.drop(h);
        h.step();
        EXPECT_EQ(h.listed(), 0u) << "dropped by the next frame";
        EXPECT_FALSE(h.open());
        h.step(steps(1));
        EXPECT_LT(h.leaf(), 3.0f) << "closing after the closing delay";
        c.bringBack(h);
        EXPECT_TRUE(h.stepUntil([&] { return h.open(); }, 5)) << "listed again where it stands";
    }
    {
        SCOPED_TRACE("an untagged collider is nobody");
        DoorRoom h;
        // Uses move because enter would fail, as it expects the list to grow.
        h.move("Visitor", kInside);
        h.step(5);
        EXPECT_EQ(h.listed(), 0u);
        EXPECT_EQ(h.leaf(), 0.0f);
    }
    {
        SCOPED_TRACE("the creature holds it too, until it leaves");
        DoorRoom h;
        h.enter("Creature", Vec3(0, 1, -0.8f));
        EXPECT_TRUE(h.open());
        h.leave("Creature");
        EXPECT_FALSE(h.open());
    }
}

TEST(SlidingDoor, TurnsBackFromWhereverTheLeafIs) {
    DoorRoom h;
    h.enter("Player");
    h.movingFrames();
    h.leave("Player");
    // Back during the closing delay: the closing is called off before the leaf moves.
    h.step(steps(0.5));
    h.enter("Player");
    EXPECT_TRUE(h.open());
    // Two seconds outlast the closing delay of 1 s, so a closing that was merely put off would
    // show as a lower leaf.
    h.step(steps(2));
    EXPECT_NEAR(h.leaf(), 3, 1e-5f);
    // Back during the closing motion: up again from there.
    h.leave("Player");
    // The first second is the delay; half a second at 2 m/s then brings the leaf down by 1 m, from
    // 3 to about 2. The tolerance of 0.1 covers a frame or two of 0.04 m.
    h.step(steps(1) + steps(0.5));
    float halfWay = h.leaf();
    EXPECT_NEAR(halfWay, 2, 0.1f);
    h.enter("Player");
    // The leaf has not sunk further, so the return is acted on in the same frame that lists the
    // player.
    EXPECT_NEAR(h.leaf(), halfWay, 1e-5f);
    EXPECT_TRUE(h.playing()) << "the closing sound goes on until the opening one replaces it";
    // From a height of 2 the last metre takes 1 / 0.04 = 25 frames. A full rise from the bottom
    // would take 75, so this fails if the door starts over.
    EXPECT_NEAR(h.movingFrames(), (3 - halfWay) / (2 * kStep), 1.0);
    EXPECT_NEAR(h.leaf(), 3, 1e-5f);
    EXPECT_EQ(countOf(startedSounds(h), "door_impact.wav"), 0);
}

TEST(SlidingDoor, TellsTheCreatureToWaitOnEachEntry) {
    struct Case {
        const char* label;
        float openDelay;
        game::SmartEnemyAI::State state;
        // Where the creature obeys, the wait is the opening delay plus 1.5 s, as long as the rise
        // of 3 m at 2 m/s: 0 gives 1.5 and 2 gives 3.5.
        double waits;  // seconds; 0: not told, or not obeying
    } cases[] = {
        {"the default delay", 0, game::SmartEnemyAI::State::Patrolling, 1.5},
        {"two seconds' delay", 2, game::SmartEnemyAI::State::Searching, 3.5},
        {"a chasing creature does not stop", 0, game::SmartEnemyAI::State::Chasing, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.label);
        DoorRoom h({{"Door", "SlidingDoor", "openDelay", c.openDelay}});
        h.get<game::SmartEnemyAI>("Creature")->currentState = c.state;
        // The second round shows that leaving clears the way for being told again.
        for (int entry = 0; entry < 2; ++entry) {
            h.enter("Creature", Vec3(0, 1, -0.8f));
            EXPECT_EQ(h.waiting(), c.waits > 0) << "entry " << entry;
            if (c.waits > 0) {
                // For 1.5 s the creature still waits after 74 frames and walks on after the 75th.
                h.step(steps(c.waits) - 1);
                EXPECT_TRUE(h.waiting());
                h.step();
                EXPECT_FALSE(h.waiting());
            }
            h.leave("Creature");
        }
        // A creature that is not told to wait has no wait to renew below.
        if (c.waits == 0) continue;
        // Switched off and on again between two frames, it is still listed when it enters again
        // (walking on).
        h.enter("Creature", Vec3(0, 1, -0.8f));
        h.step(steps(c.waits));
        // The old wait must be over first, or the check at the end would pass on what is left of
        // it.
        ASSERT_FALSE(h.waiting());
        Collider* collider = h.get<Collider>("Creature");
        // No frame runs between the two calls, so the door's own check never sees the collider off
        // and keeps the creature listed.
        collider->setEnabled(false);
        collider->setEnabled(true);
        h.step();
        // A small move that stays inside the zone. The helper enter cannot serve here, as the list
        // does not grow; the test waits for the order to wait instead.
        h.move("Creature", Vec3(0, 1, -0.7f));
        EXPECT_TRUE(h.stepUntil([&] { return h.waiting(); }, 3)) << "told again";
    }
}

TEST(SlidingDoor, ALockedDoorIgnoresItsZoneUntilUnlocked) {
    DoorRoom h({{"Door", "SlidingDoor", "isLocked", true}});
    EXPECT_EQ(h.get<Light>("Door/Light")->color, Color::red());
    // Placed with move, since a locked door lists nobody and enter would report a failure.
    h.move("Player", kInside);
    h.move("Creature", Vec3(0, 1, -0.8f));
    h.step(5);
    EXPECT_EQ(h.listed(), 0u);
    EXPECT_FALSE(h.waiting()) << "a creature entering a locked zone is not told to wait";
    EXPECT_EQ(h.leaf(), 0.0f);
    // Leaving is noted even while locked (there is nothing to note here).
    h.door()->UnlockDoor();
    EXPECT_EQ(h.get<Light>("Door/Light")->color, Color::green());
    h.step();
    EXPECT_EQ(h.listed(), 2u) << "whoever stands there is listed at the next physics step";
    EXPECT_TRUE(h.open());
    EXPECT_FALSE(h.waiting()) << "... but the creature already there is not told to wait";
    // No 1 is added here: the single step above listed the two and opened the door without moving
    // the leaf, so all 75 frames are counted.
    EXPECT_EQ(h.movingFrames(), steps(1.5));
    h.door()->UnlockDoor();
    EXPECT_EQ(h.get<Light>("Door/Light")->color, Color::green());
    // Locked by code with people inside: it comes down on them and still notes who leaves.
    h.door()->isLocked = true;
    // Setting the field alone is enough; the door takes the lock into account in its next frame
    // and needs no call for it.
    h.step();
    EXPECT_FALSE(h.open());
    h.leave("Player");
    // The list goes from 2 to 1: the lock stops new entries, while the creature still inside stays
    // listed.
    EXPECT_EQ(h.listed(), 1u);
}

TEST(SlidingDoor, AtTimeScaleZeroDecidesButDoesNotMove) {
    DoorRoom h;
    Time::setTimeScale(0);
    h.move("Player", kInside);
    h.step(5);
    EXPECT_EQ(h.listed(), 0u) << "no physics step, no zone event";
    Time::setTimeScale(1);
    h.enter("Player");
    // Stops the rise part of the way up, at about 1 m after 25 frames, so that movement in either
    // direction would show.
    h.step(steps(0.5));
    float at = h.leaf();
    Time::setTimeScale(0);
    h.step(steps(1));
    EXPECT_NEAR(h.leaf(), at, 1e-6f) << "the rise stands still";
    // Switching the collider off is noticed by the door's own check each frame, which runs without
    // physics, unlike the zone events above.
    h.find("Player")->getComponent<Collider>()->setEnabled(false);
    h.step(steps(2));
    EXPECT_FALSE(h.open()) << "the decision still runs";
    EXPECT_NEAR(h.leaf(), at, 1e-6f);
    Time::setTimeScale(1);
    // None of the 100 frames at scale 0 has used up the delay: 49 frames of running time still
    // leave the leaf in place, and it moves within the next two.
    h.step(steps(1) - 1);
    EXPECT_NEAR(h.leaf(), at, 1e-6f) << "the closing delay counts from time running again";
    h.step(2);
    EXPECT_LT(h.leaf(), at);
}

TEST(SlidingDoor, RisesStraightUpWhateverItsTurnAndHoldsAtASpeedOfZero) {
    {
        DoorRoom h;
        Transform* door = h.find("Door")->transform();
        // Tilted: the rise is along the world's vertical all the same.
        door->setRotation(math::euler(0, 30, 20));
        // Run again by hand because the positions worked out at load belong to the untilted door.
        h.door()->Start();
        Vec3 closed = h.find("Door/Leaf")->transform()->position();
        // The expected offset is exactly 3 along the world's Y; an offset along the door's own
        // tilted axis would have a sideways part and a smaller rise.
        EXPECT_EQ(state(h.door(), "openPosition"), FieldTraits<Vec3>::write(closed + Vec3(0, 3, 0)));
    }
    // A negative speed must act like zero, and not push the leaf away from its target.
    for (float speed : {0.0f, -2.0f}) {
        SCOPED_TRACE(speed);
        DoorRoom h({{"Door", "SlidingDoor", "moveSpeed", speed}});
        h.enter("Player");
        h.step();
        EXPECT_EQ(countOf(startedSounds(h), "door_slide.wav"), 1) << "its sound starts all the same";
        // Longer than the 1.5 s of a normal rise, so a slow drift would have had time to show.
        h.step(steps(2));
        EXPECT_EQ(h.leaf(), 0.0f) << "it never runs off the other way";
    }
    {
        SCOPED_TRACE("no leaf: the sound after the delay, then nothing");
        DoorRoom h({{"Door", "SlidingDoor", "doorModel", nullptr}});
        // Neither green nor red is set, so a door without a leaf leaves its light alone even
        // though it is unlocked.
        EXPECT_EQ(h.get<Light>("Door/Light")->color, Color(1, 1, 1, 1)) << "the scene's colour stays";
        h.enter("Player");
        h.step();
        EXPECT_EQ(countOf(startedSounds(h), "door_slide.wav"), 1);
        // Still zero, as there was no leaf from which to work out a position.
        EXPECT_EQ(state(h.door(), "openPosition"), FieldTraits<Vec3>::write(Vec3(0)));
    }
}
