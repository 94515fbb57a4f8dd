/*
 * Plays scripted input into a small room and compares the player's speed, view, head bob, capsule
 * and sounds with numbers worked out from the default fields. A test builds a PlayerRoom,
 * optionally with field overrides, queues a script with play, advances frames with step or run,
 * then reads the body, the camera or the controller's private state. Frames last 1/60 s, so a rate
 * of 10 per second moves a value by a sixth in one frame. Later tests cover death, switching the
 * controller off, a time scale of zero and missing components.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "tests/game/player/PlayerRoom.h"

using namespace sb;
using game::test::PlayerRoom;
using game::test::scheme;
using game::test::set;
using game::test::state;

namespace {

struct MoveCase {
    const char* name;
    std::vector<Engine::FieldOverride> overrides;
    const char* script;
    float speed;
    // Only the direction counts, since the test normalizes it: {1, 1} at speed 5 means about 3.54
    // along x and 3.54 along z.
    Vec2 input;  // (h, v): the expected direction of travel in the player's frame
    bool crouching;
    bool running;
};

// The touch scheme's thumb-stick is at (150, 150) with a range of 60 pixels; the run button at
// (980, 150) and the breath button at (1140, 150), both on the right half of a 1280-pixel screen.
const char* kStickForward = "0 touch 1 down 150 150\n0.05 touch 1 move 150 210\n";

}  // namespace

TEST(PlayerMovement, SpeedFollowsSchemeAndInputs) {
    // The cases pin down which input wins. Crouching (2.5) beats running (8) with the keyboard,
    // but on the touch scheme the run button beats a breath held by key. Stealth speed (2) shows
    // only when the breath is held without a crouch.
    const MoveCase cases[] = {
        {"walk", {}, "0 key W down", 5, {0, 1}, false, false},
        {"default keys: Left Shift crouches, never runs", {}, "0 key W down\n0 key LeftShift down", 2.5f, {0, 1}, true,
         false},
        {"changed run key runs", {set("Player", "PlayerMovement", "runKey", "R")}, "0 key W down\n0 key R down", 8,
         {0, 1}, false, true},
        {"run and breath keys crouch", {set("Player", "PlayerMovement", "runKey", "R")},
         "0 key W down\n0 key R down\n0 key LeftShift down", 2.5f, {0, 1}, true, false},
        {"crouching stops a run", {set("Player", "PlayerMovement", "runKey", "R")},
         "0 key W down\n0 key R down\n0.25 key LeftShift down", 2.5f, {0, 1}, true, false},
        {"diagonal is no faster", {}, "0 key W down\n0 key D down", 5, {1, 1}, false, false},
        {"tiny input moves at full speed and ignores the run key", {set("Player", "PlayerMovement", "runKey", "R")},
         "0 axis Vertical 0.05\n0 key R down", 5, {0, 1}, false, false},
        {"backward", {}, "0 axis Horizontal -0.3\n0 axis Vertical -0.3", 5, {-1, -1}, false, false},
        {"gamepad: Fire1 crouches", {scheme("Gamepad")}, "0 axis Vertical 1\n0 button Fire1 down", 2.5f, {0, 1}, true,
         false},
        {"gamepad never runs", {scheme("Gamepad"), set("Player", "PlayerMovement", "runKey", "R")},
         "0 axis Vertical 1\n0 key R down", 5, {0, 1}, false, false},
        // The breath controller follows the inventory's input mode (PC: the key), the gamepad
        // scheme crouches on Fire1 only: stealth speed without crouching.
        {"gamepad with the breath key held walks at stealth speed", {scheme("Gamepad")},
         "0 axis Vertical 1\n0 key LeftShift down", 2, {0, 1}, false, false},
        {"touch: the stick moves", {scheme("Touchscreen")}, kStickForward, 5, {0, 1}, false, false},
        {"touch: the run button runs", {scheme("Touchscreen")},
         "0 touch 1 down 150 150\n0.05 touch 1 move 150 210\n0 touch 2 down 980 150", 8, {0, 1}, false, true},
        {"touch: the breath button crouches", {scheme("Touchscreen")},
         "0 touch 1 down 150 150\n0.05 touch 1 move 210 150\n0 touch 2 down 1140 150", 2.5f, {1, 0}, true, false},
        {"touch: running beats the breath held by key", {scheme("Touchscreen")},
         "0 touch 1 down 150 150\n0.05 touch 1 move 150 210\n0 touch 2 down 980 150\n0 key LeftShift down", 8, {0, 1},
         false, true},
        {"touch without a stick reads the axes", {scheme("Touchscreen"), set("Player", "PlayerMovement", "virtualJoystick", nullptr)},
         "0 key W down", 5, {0, 1}, false, false},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerRoom room(c.overrides);
        room.player()->transform()->setPosition(Vec3(0, 1, 5));  // clear of the wall
        room.play(c.script);
        // Half a second also covers the key pressed at 0.25 s in the case where a crouch ends a
        // run.
        room.run(0.5);
        EXPECT_NEAR(room.horizontalSpeed(), c.speed, 1e-3f);
        Vec3 v = room.body()->velocity();
        // The expected direction can be compared with world x and z because no case turns the
        // player: the stick drags stay on the left half of the screen and the second touches do
        // not move.
        Vec3 expected = math::normalized(Vec3(c.input.x, 0, c.input.y)) * c.speed;
        EXPECT_NEAR(v.x, expected.x, 1e-3f);
        EXPECT_NEAR(v.z, expected.z, 1e-3f);
        EXPECT_EQ(state(room.movement(), "isCrouching"), c.crouching);
        EXPECT_EQ(state(room.movement(), "isRunning"), c.running);
        // The height is 1 in the crouched cases too, because crouching lowers the capsule's centre
        // and leaves the player's own position alone.
        EXPECT_NEAR(room.player()->transform()->position().y, 1, 0.02f) << "standing on the floor";
    }
}

// Only the keyboard-and-mouse scheme takes the pointer when the level starts.
TEST(PlayerMovement, ThePointerAfterTheStartFollowsTheScheme) {
    struct Case {
        const char* scheme;
        bool locked, visible;
    } cases[] = {{"KeyboardAndMouse", true, false}, {"Gamepad", false, true}, {"Touchscreen", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scheme);
        PlayerRoom room({scheme(c.scheme)});
        // The pointer is taken by the controller's start, so frames must pass before it is read.
        room.step(2);
        EXPECT_EQ(Input::pointerLocked(), c.locked);
        EXPECT_EQ(Input::pointerVisible(), c.visible);
    }
}

TEST(PlayerMovement, FallsUnderGravityWhileWalking) {
    PlayerRoom room;
    room.player()->transform()->setPosition(Vec3(0, 6, 5));
    room.play("0 key W down");
    room.run(0.5);
    Vec3 v = room.body()->velocity();
    // Half a second of gravity gives about -4.9 m/s. The tolerance leaves room for a physics step
    // more or less.
    EXPECT_NEAR(v.y, -9.81f * 0.5f, 0.25f) << "the vertical velocity is the physics world's";
    EXPECT_NEAR(room.horizontalSpeed(), 5, 1e-3f);
    // Falling the 5 m from height 6 to 1 takes about one second, so after two seconds in total the
    // player has landed.
    room.run(1.5);
    EXPECT_NEAR(room.player()->transform()->position().y, 1, 0.02f) << "landed";
    EXPECT_NEAR(room.body()->velocity().y, 0, 0.05f);
    EXPECT_NEAR(room.horizontalSpeed(), 5, 1e-3f);
}

namespace {
// Yaw in -180..180 degrees.
float signedYaw(PlayerRoom& room) {
    // A small turn to the left reads as nearly 360, for example 350, and becomes -10 here, so it
    // can be compared with a negative expectation.
    float y = room.yaw();
    return y > 180 ? y - 360 : y;
}
}  // namespace

TEST(PlayerMovement, LookTurnsBodyAndPitchesCamera) {
    struct LookCase {
        const char* name;
        const char* controlType;
        std::function<void(PlayerRoom&)> act;
        float yaw, pitch;  // degrees; positive pitch looks down
    };
    // Mouse, stick and touch each have their own factor. For the finger, 30 pixels × 20 / 60 gives
    // 10 degrees of yaw, and 10 pixels downward give 3.33 degrees of pitch.
    const LookCase cases[] = {
        // Mouse X = 40 px × 0.1 = 4, times 100 and the frame time; Mouse Y = -1 lowers the view.
        {"mouse", "KeyboardAndMouse", [](PlayerRoom& r) { r.play("0 mouse 40 -10"); r.step(); }, 4 * 100 / 60.0f,
         1 * 100 / 60.0f},
        // The right stick feeds the mouse axes (dead zone 0.15): full right, and up at half travel.
        {"gamepad stick", "Gamepad",
         [](PlayerRoom& r) {
             r.input().setGamepadAxis(GamepadAxis::RightX, 1);
             // Past the dead zone the travel is rescaled: (0.575 - 0.15) / (1 - 0.15) = 0.5, hence
             // the half in the expected pitch.
             r.input().setGamepadAxis(GamepadAxis::RightY, 0.575f);
             r.step();
             // An axis keeps its value until it is set again, unlike a mouse movement. Without
             // this reset the three further frames would go on turning the view.
             r.input().setGamepadAxis(GamepadAxis::RightX, 0);
             r.input().setGamepadAxis(GamepadAxis::RightY, 0);
         },
         200 / 60.0f, -0.5f * 200 / 60.0f},
        {"finger on the right half", "Touchscreen",
         [](PlayerRoom& r) { r.play("0 touch 1 down 700 300\n0.02 touch 1 move 730 290"); r.step(3); },
         30 * 20 / 60.0f, 10 * 20 / 60.0f},
    };
    for (const LookCase& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerRoom room({scheme(c.controlType)});
        c.act(room);
        room.step(3);  // no further input: the view holds still
        EXPECT_NEAR(signedYaw(room), c.yaw, 1e-3f);
        EXPECT_NEAR(room.pitchState(), c.pitch, 1e-3f);
        // Euler angles come back in the range 0 to 360, so a pitch of -1.67 is expected as 358.33,
        // while 6.67 would stay as it is.
        EXPECT_NEAR(math::eulerAngles(room.camera()->localRotation()).x, std::fmod(c.pitch + 360, 360.0f), 1e-2f);
        // Yaw belongs to the body. Any yaw on the camera itself would be added to it and turn the
        // view twice.
        EXPECT_NEAR(room.camera()->localEulerAngles().y, 0, 1e-3f);
        EXPECT_LT(c.pitch * room.camera()->forward().y, 0) << "positive pitch looks down";
    }
}

TEST(PlayerMovement, TouchLookTakesTheFirstMovingTouchRightOfHalfWidth) {
    struct TouchCase {
        const char* name;
        const char* script;
        float yaw;
    };
    // 1280 pixels wide: the look half starts strictly right of 640.
    const TouchCase cases[] = {
        {"moving exactly at half width", "0 touch 1 down 620 300\n0.02 touch 1 move 640 300", 0},
        {"one pixel further right", "0 touch 1 down 620 300\n0.02 touch 1 move 641 300", 21 * 20 / 60.0f},
        {"stationary on the right half", "0 touch 1 down 900 300", 0},
        {"moving on the left half", "0 touch 1 down 300 400\n0.02 touch 1 move 400 400", 0},
        {"from the stick into the right half", "0 touch 1 down 150 150\n0.02 touch 1 move 700 150", 550 * 20 / 60.0f - 360},
        {"holding the breath button and moving", "0 touch 1 down 1140 150\n0.02 touch 1 move 1150 150", 10 * 20 / 60.0f},
        {"of two moving touches the first counts",
         "0 touch 1 down 700 300\n0 touch 2 down 900 300\n0.02 touch 1 move 730 300\n0.02 touch 2 move 990 300",
         30 * 20 / 60.0f},
    };
    for (const TouchCase& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerRoom room({scheme("Touchscreen")});
        room.play(c.script);
        room.step(6);
        // The position after the move decides whether a touch counts, and then its whole movement
        // does: from 620 to 641 gives 21 pixels, or 7 degrees. The drag from the stick turns by
        // 183.33 degrees, which signedYaw reports as -176.67. With two moving touches the result
        // is the first one's 10 degrees, not 40 for both.
        EXPECT_NEAR(signedYaw(room), c.yaw, 1e-3f);
    }
}

TEST(PlayerMovement, PitchStopsAtNinetyDegreesAndTurnsBackAtOnce) {
    PlayerRoom room;
    // Mouse Y of 200 pitches by 333 degrees in one frame: far past the limit.
    room.play("0 mouse 0 2000\n0.02 mouse 0 2000\n0.04 mouse 0 -6\n0.06 mouse 0 -9000\n0.08 mouse 0 -9000");
    room.step();
    EXPECT_FLOAT_EQ(room.pitchState(), -90);
    EXPECT_NEAR(room.camera()->forward().y, 1, 1e-4f) << "straight up";
    // The second push against the limit must leave no hidden surplus, or the small movement that
    // follows would be swallowed by it.
    room.step(2);
    EXPECT_FLOAT_EQ(room.pitchState(), -90);
    room.step();
    // Six pixels down are 0.6 on the mouse axis, and 0.6 × 100 / 60 is one degree, so the pitch
    // goes from -90 to -89.
    EXPECT_NEAR(room.pitchState(), -89, 1e-4f) << "the other way acts at once";
    room.step(3);
    EXPECT_FLOAT_EQ(room.pitchState(), 90);
    EXPECT_NEAR(room.camera()->forward().y, -1, 1e-4f) << "straight down";
}

TEST(PlayerMovement, HeadBobPlaysOneFootstepPerCycle) {
    struct BobCase {
        const char* name;
        std::vector<Engine::FieldOverride> overrides;
        const char* script;
        int frames;
        size_t steps;
        // The gain is footstepVolume, 0.5, for a walk or a run, 0.15 for a crouch and 0 while the
        // breath is held. A silent step is still counted, so the number of steps depends on the
        // bob alone.
        float pitchMin, pitchMax, gain;
        float rate;  // bob phase per second
    };
    // Bob phase per frame: 10/60 walking, ×1.5 running, ×0.7 crouching; a step sounds where the
    // sine first drops below -0.95 in a cycle (phase 4.40 + 2πk).
    const BobCase cases[] = {
        {"walk for 2 s", {}, "0 key W down", 120, 3, 0.9f, 1.1f, 0.5f, 10},
        {"run for 1.9 s", {set("Player", "PlayerMovement", "runKey", "R")}, "0 key W down\n0 key R down", 114, 4, 1.1f,
         1.3f, 0.5f, 15},
        {"crouch for 2 s", {scheme("Gamepad")}, "0 axis Vertical 1\n0 button Fire1 down", 120, 2, 0.8f, 0.9f, 0.15f, 7},
        // Left Shift also holds the breath, which silences the steps.
        {"crouch on the breath key", {}, "0 key W down\n0 key LeftShift down", 120, 2, 0.8f, 0.9f, 0, 7},
        {"gamepad with the breath key held: walking, silent", {scheme("Gamepad")},
         "0 axis Vertical 1\n0 key LeftShift down", 120, 3, 0.9f, 1.1f, 0, 10},
        {"walk into the wall", {}, "0 key S down", 120, 3, 0.9f, 1.1f, 0.5f, 10},
        {"a tiny input never bobs", {}, "0 axis Vertical 0.05", 120, 0, 0, 0, 0, 0},
        {"gamepad stick", {scheme("Gamepad")}, "0 axis Vertical 1", 120, 3, 0.9f, 1.1f, 0.5f, 10},
        {"touch stick", {scheme("Touchscreen")}, "0 touch 1 down 150 150\n0 touch 1 move 150 210", 120, 3, 0.9f, 1.1f,
         0.5f, 10},
    };
    for (const BobCase& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerRoom room(c.overrides);
        room.play(c.script);
        auto steps = room.stepCountingFootsteps(c.frames);
        // Steps fall at phases 4.40, 10.68, 16.97, 23.25 and 29.53. Two seconds of walking reach
        // phase 20 and pass three of them, a crouch reaches 14 and passes two, and 1.9 s of
        // running reach 28.5 and pass four, stopping short of the fifth.
        EXPECT_EQ(steps.size(), c.steps);
        for (auto& s : steps) {
            EXPECT_GE(s.pitch, c.pitchMin);
            EXPECT_LE(s.pitch, c.pitchMax);
            EXPECT_NEAR(s.gain, c.gain, 1e-5f);
        }
        // The phase grew at the case's rate in every frame but at most the first.
        float phase = state(room.movement(), "bobTimer").get<float>();
        // The tolerance is a little over one frame's growth. For the tiny input the rate is 0, and
        // so is the tolerance: the phase has to be exactly 0.
        EXPECT_NEAR(phase, float(c.frames) / 60.0f * c.rate, c.rate / 60.0f * 1.01f);
        // The bob is measured from the eased base height, because crouching lowers that base and
        // would otherwise be mistaken for bob.
        float base = state(room.movement(), "currentCamBaseY").get<float>();
        float bob = room.camera()->localPosition().y - base;
        if (c.steps > 0) {
            EXPECT_NEAR(bob, std::sin(phase) * 0.05f, 1e-5f);
            EXPECT_NE(bob, 0);
        } else {
            EXPECT_EQ(bob, 0);
        }
        EXPECT_EQ(room.camera()->localPosition().x, 0);
        EXPECT_EQ(room.camera()->localPosition().z, 0);
    }
    // Several clips: each step picks one of them.
    PlayerRoom room;
    room.play("0 key W down");
    // Twenty seconds of walking give about 32 steps, enough random picks for all four clips to
    // turn up.
    auto steps = room.stepCountingFootsteps(60 * 20);
    std::set<std::string> clips;
    for (auto& s : steps) clips.insert(s.clip);
    EXPECT_EQ(clips.size(), 4u);
}

TEST(PlayerMovement, StoppingEasesTheCameraBackAndResetsTheBob) {
    PlayerRoom room;
    room.play("0 key W down\n0.3 key W up");
    room.run(0.3);
    // Makes sure a bob was under way; otherwise the reset to 0 checked below would prove nothing.
    ASSERT_NE(state(room.movement(), "bobTimer").get<float>(), 0);
    // 0.6 is the camera's standing height, so this is the bob left over at the moment the key is
    // released.
    float offset = room.camera()->localPosition().y - 0.6f;
    room.step();
    EXPECT_EQ(state(room.movement(), "bobTimer").get<float>(), 0);
    EXPECT_NEAR(room.camera()->localPosition().y - 0.6f, offset * (1 - 10 / 60.0f), 1e-5f) << "eased at bobSmoothness";
    room.run(1);
    EXPECT_NEAR(room.camera()->localPosition().y, 0.6f, 1e-4f);
    EXPECT_NEAR(room.horizontalSpeed(), 0, 1e-4f) << "release stops the player at once";
}

TEST(PlayerMovement, CrouchEasesCapsuleAndCameraKeepingTheFeetDown) {
    PlayerRoom room;
    room.play("0 key LeftShift down\n2 key LeftShift up");
    room.step();
    // One frame of easing at 10/s: a sixth of the way.
    EXPECT_NEAR(room.capsule()->height(), 2 - 1 / 6.0f, 1e-5f);
    // The centre drops by half of what the height loses: 1/12 for a loss of 1/6. That keeps the
    // bottom of the capsule where it was during the easing, not just at its end.
    EXPECT_NEAR(room.capsule()->center().y, -1 / 12.0f, 1e-5f);
    room.run(1);
    EXPECT_NEAR(room.capsule()->height(), 1, 1e-3f);
    EXPECT_NEAR(room.capsule()->center().y, -0.5f, 1e-3f);
    EXPECT_EQ(room.capsule()->center().x, 0);
    // The camera's base halves along with the capsule's height, from 0.6 to 0.3.
    EXPECT_NEAR(state(room.movement(), "currentCamBaseY").get<float>(), 0.3f, 1e-3f);
    EXPECT_NEAR(room.camera()->localPosition().y, 0.3f, 1e-3f);
    EXPECT_NEAR(room.capsule()->bounds().min().y, 0, 0.02f) << "the feet stay on the floor";
    // Standing up is never blocked: a low slab above the crouched head does not stop it.
    room.scene().createObject("Slab")->transform()->setPosition(Vec3(0, 1.75f, 0));
    // The slab is 0.5 thick around height 1.75, so its underside is at 1.5: above the crouched top
    // at 1 and below the standing top at 2.
    room.find("Slab")->addComponent<BoxCollider>()->setSize(Vec3(4, 0.5f, 4));
    // The key goes up two seconds into the script, so this run includes the wait for it and about
    // a second of easing upward.
    room.run(2);
    EXPECT_NEAR(room.capsule()->height(), 2, 1e-3f);
    EXPECT_NEAR(room.capsule()->center().y, 0, 1e-3f);
    EXPECT_NEAR(state(room.movement(), "currentCamBaseY").get<float>(), 0.6f, 1e-3f);
}

TEST(PlayerMovement, DieActsOnceWithARandomPushAndABackwardSpin) {
    PlayerRoom room;
    room.player()->transform()->setPosition(Vec3(0, 1, 5));
    room.play("0 key W down\n0 key LeftShift down");
    room.stepCountingFootsteps(60);  // a crouched step leaves its pitch on the source
    float stepPitch = room.playerAudio()->pitch;
    ASSERT_GE(stepPitch, 0.8f);
    ASSERT_LE(stepPitch, 0.9f);
    // The pointer is locked right before Die, so finding it free afterwards shows that Die
    // released it.
    Input::lockPointer();

    // The push direction is the next two draws: x, then z.
    Random::seed(99);
    // Two separate statements fix the order of the draws. As arguments of a single call they could
    // be evaluated in either order.
    float x = Random::range(-1.0f, 1.0f);
    float z = Random::range(-1.0f, 1.0f);
    // Seeding again makes Die draw the same two numbers. A further draw placed before them in Die
    // would break the expected push.
    Random::seed(99);
    room.movement()->Die();
    Vec3 v = room.body()->velocity();
    Vec3 w = room.body()->angularVelocity();
    room.movement()->Die();
    EXPECT_EQ(room.body()->velocity(), v) << "the second call does nothing";
    EXPECT_EQ(room.body()->angularVelocity(), w);

    // With a mass of 1 an impulse of 5 is a velocity change of 5 m/s. The result equals the push
    // alone, so the speed from walking must be gone before it is applied.
    Vec3 push = math::normalized(Vec3(x, 0, z)) * 5.0f;  // mass 1
    EXPECT_NEAR(v.x, push.x, 1e-4f);
    EXPECT_NEAR(v.y, 0, 1e-4f);
    EXPECT_NEAR(v.z, push.z, 1e-4f);
    EXPECT_LT(w.x, 0) << "the top tips backward";
    EXPECT_NEAR(w.y, 0, 1e-4f);
    // A push above the centre of mass turns the body about up × push: towards +x that is a
    // negative spin about z, towards -x a positive one.
    EXPECT_EQ(w.z < 0, push.x > 0) << "and falls the way it is pushed";
    // The same impulses given by hand to the same body, 2 m above its origin and a backward
    // torque of 10, leave it turning the same way at the same speed.
    Vec3 w2;
    {
        Rigidbody* b = room.body();
        Transform* t = room.player()->transform();
        // Both velocities start from zero so that the result comes from these two impulses alone.
        // Die's own values are put back at the end of the block, and the checks that follow go on
        // from the real death.
        b->setVelocity(Vec3(0));
        b->setAngularVelocity(Vec3(0));
        b->addImpulseAtPosition(push, t->position() + Vec3(0, 2, 0));
        b->addTorqueImpulse(t->right() * -10.0f);
        w2 = b->angularVelocity();
        b->setVelocity(v);
        b->setAngularVelocity(w);
    }
    // The allowed difference grows with the spin once it exceeds 1, because rounding errors grow
    // with it.
    EXPECT_NEAR(math::distance(w, w2), 0, 1e-4f * std::max(1.0f, math::length(w)));
    EXPECT_EQ(room.body()->constraints(), RigidbodyConstraints::None);
    EXPECT_FALSE(room.body()->isKinematic());
    EXPECT_TRUE(state(room.movement(), "isDead").get<bool>());
    EXPECT_FALSE(Input::pointerLocked());
    EXPECT_TRUE(Input::pointerVisible());

    room.step();
    std::vector<AudioVoiceState> voices;
    // Other sources in the room may be sounding too, so only the voices of the player's own source
    // are collected.
    for (auto& v : room.voices())
        if (v.source == room.playerAudio()) voices.push_back(v);
    ASSERT_EQ(voices.size(), 1u) << "the footsteps were stopped";
    EXPECT_EQ(voices[0].clip, "audio/death.wav");
    EXPECT_TRUE(voices[0].oneShot);
    EXPECT_FLOAT_EQ(voices[0].gain, 1);
    EXPECT_FLOAT_EQ(voices[0].pitch, stepPitch) << "the last footstep's pitch";

    // From now on the controller does nothing.
    float pitch = room.pitchState();
    float height = room.capsule()->height();
    Vec3 camera = room.camera()->localPosition();
    // A living player would react to each of these: the mouse would turn the view and the released
    // key would let the capsule rise again.
    room.play("0 mouse 50 50\n0 key LeftShift up");
    room.stepCountingFootsteps(30);
    EXPECT_EQ(room.pitchState(), pitch);
    EXPECT_EQ(room.capsule()->height(), height);
    EXPECT_EQ(room.camera()->localPosition(), camera);
    // W is still held, and a walking player sounds a step about every 0.63 s, so a full second
    // without one means that the bob has stopped.
    EXPECT_EQ(room.stepCountingFootsteps(60).size(), 0u);
}

TEST(PlayerMovement, SwitchedOffKeepsItsStateAndTheBodyItsVelocity) {
    PlayerRoom room;
    room.player()->transform()->setPosition(Vec3(0, 1, 5));
    // Thirty pixels give 3 on the mouse axis, and 3 × 100 / 60 pitches the view by 5 degrees.
    room.play("0 key W down\n0 mouse 0 -30");
    room.run(0.5);
    float pitch = room.pitchState();
    ASSERT_NE(pitch, 0);
    room.movement()->setEnabled(false);
    room.play("0 key W up\n0 mouse 100 0");
    room.run(0.5);
    EXPECT_NEAR(room.horizontalSpeed(), 5, 1e-3f) << "nothing zeroes the velocity";
    // The mouse moved 100 pixels while the controller was off. That movement is lost, not saved up
    // for when it is switched on again.
    EXPECT_NEAR(signedYaw(room), 0, 1e-4f);
    room.movement()->setEnabled(true);
    room.play("0 mouse 0 -30");
    room.step(2);
    // The same 30 pixels again add another 5 degrees to the 5 kept, giving 10. Had the pitch been
    // reset, the result would be 5.
    EXPECT_NEAR(room.pitchState(), pitch + pitch, 1e-4f) << "looking goes on from the stored pitch";
    // W was released while the controller was off, so the old velocity lasts until the controller
    // runs again and sets it to zero.
    EXPECT_NEAR(room.horizontalSpeed(), 0, 1e-4f);
}

TEST(PlayerMovement, KeysAreReadAtTimeScaleZero) {
    PlayerRoom room;
    // One frame at normal speed lets the components start before time is stopped.
    room.step();
    Time::setTimeScale(0);
    Vec3 position = room.player()->transform()->position();
    room.play("0 key LeftShift down\n0 key W down\n0 mouse 100 30\n0.05 key Q press");
    room.run(0.5);
    EXPECT_TRUE(state(room.movement(), "isCrouching").get<bool>()) << "the motion state is still decided";
    EXPECT_EQ(state(room.movement(), "currentSpeed").get<float>(), 2.5f);
    EXPECT_EQ(room.capsule()->height(), 2) << "easing stands still";
    EXPECT_EQ(room.pitchState(), 0);
    EXPECT_NEAR(signedYaw(room), 0, 1e-4f);
    EXPECT_EQ(room.player()->transform()->position(), position) << "no physics step";
    EXPECT_EQ(state(room.breath(), "currentBreath").get<float>(), 10) << "the breath controller does nothing";
    EXPECT_EQ(state(room.breath(), "holdTimer").get<float>(), 0);
    EXPECT_EQ(room.movement()->walkSpeed, 5);
    EXPECT_TRUE(room.find("Canvas/InventoryPanel")->activeSelf()) << "the inventory key still opens the panel";
    // The time scale is global and has to be set back. Left Shift is still held, so the hold timer
    // now counts from zero and passes 0.4 within the next half second.
    Time::setTimeScale(1);
    room.run(0.5);
    EXPECT_GT(state(room.breath(), "holdTimer").get<float>(), 0.4f);
    EXPECT_LT(room.capsule()->height(), 1.1f);
}

TEST(PlayerMovement, MissingPartsLeaveTheRestWorking) {
    struct Case {
        const char* name;
        // JSON text placed inside the player's component list, so a case leaves a part out by not
        // naming it.
        const char* player;  // the player object's components
        bool moves;
    };
    // No breath controller: no breath input, so Left Shift never crouches. No camera: no pitch,
    // no bob, no footsteps. No rigid body: no movement, and Die skips the body.
    const Case cases[] = {
        {"no breath controller, no camera",
         R"({ "type": "Rigidbody", "constraints": ["FreezeRotation"] }, { "type": "CapsuleCollider", "friction": 0 },
            { "type": "PlayerMovement", "footstepSounds": ["audio/footstep_1.wav"] })",
         true},
        {"no rigid body, no clips", R"({ "type": "PlayerMovement" })", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerRoom room(PlayerRoom::Text{std::string(R"({ "objects": [
            { "name": "Floor", "position": [0, -0.5, 0], "components": [{ "type": "BoxCollider", "size": [40, 1, 40] }] },
            { "name": "Player", "tag": "Player", "position": [0, 1, 0], "components": [)") + c.player + "] } ] }"});
        // Building the room may log lines of its own; clearing them leaves what the controller
        // causes.
        room.log().clear();
        room.play("0 key W down\n0 key LeftShift down\n0.5 mouse 60 -60");
        auto steps = room.stepCountingFootsteps(60);
        EXPECT_EQ(steps.size(), 0u);
        EXPECT_FALSE(state(room.movement(), "isCrouching").get<bool>());
        // The second case names no capsule, yet there is one to read, because PlayerMovement
        // requires a CapsuleCollider and brings it along.
        EXPECT_EQ(room.capsule()->height(), 2);
        EXPECT_EQ(room.pitchState(), 6 * 100 / 60.0f) << "the pitch is kept without a camera to show it";
        EXPECT_NEAR(signedYaw(room), 6 * 100 / 60.0f, 1e-3f);
        // Taken before Die, whose push would move a player that has a body.
        Vec3 before = room.player()->transform()->position();
        room.movement()->Die();
        room.step();
        EXPECT_TRUE(state(room.movement(), "isDead").get<bool>());
        if (c.moves) {
            // At 5 m/s the player covers well over 2 m in the second, even with the 10 degree turn
            // halfway.
            EXPECT_GT(before.z, 2);
        } else {
            // Without a body neither walking nor gravity acts, so the position stays exactly where
            // the scene put it.
            EXPECT_EQ(before, Vec3(0, 1, 0));
        }
        for (auto& line : room.log().lines()) ADD_FAILURE() << "the controller writes nothing to the log: " << line.text;
    }
}
