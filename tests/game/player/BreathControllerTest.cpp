/*
 * Checks how holding the breath drains and refills the meter, and how that reaches walking speed,
 * footsteps, heartbeat and vignette. Each test builds a PlayerRoom with its own field overrides,
 * plays a timed input script, steps a counted number of frames and then reads the live components.
 * Frame counts within a test add up, so changing one step moves the later checks to other moments
 * of the timeline.
 */
#include <gtest/gtest.h>

#include <optional>

#include "engine/render/PostProcess.h"
#include "tests/game/player/PlayerRoom.h"

using namespace sb;
using game::test::inputMode;
using game::test::PlayerRoom;
using game::test::scheme;
using game::test::set;
using game::test::state;

namespace {

// Frames of 1/64 s add up exactly, so the timeline's moments fall on whole frames.
constexpr float kFrame = 1.0f / 64;
constexpr const char* kStealthLine = "<color=green>Furtividade ATIVADA!</color>";
constexpr const char* kExhaustedLine = "<color=red>Sem ar! Jogador EXAUSTO!</color>";

// Dumped floats carry 6 significant digits.
float breathOf(PlayerRoom& room) { return state(room.breath(), "currentBreath").get<float>(); }
float holdTimerOf(PlayerRoom& room) { return state(room.breath(), "holdTimer").get<float>(); }
bool stealthy(PlayerRoom& room) { return room.breath()->isHoldingBreath; }
bool exhausted(PlayerRoom& room) { return state(room.breath(), "isExhausted").get<bool>(); }
Vignette& vignetteOf(PlayerRoom& room) { return *room.get<PostProcessVolume>("Volume")->profile()->vignette(); }

// The heartbeat loop, when it plays.
std::optional<AudioVoiceState> heartbeat(const std::vector<AudioVoiceState>& voices) {
    // Other voices may sound at the same time, so the clip path picks out the loop; no match means
    // the heart is silent.
    for (auto& v : voices)
        if (v.clip == "audio/heartbeat_loop.wav") return v;
    return std::nullopt;
}

}  // namespace

// One unbroken press drains 10 units at 1 per second, which at 64 frames a second empties the
// meter after 640 frames: 1 + 62 + 1 + 256 + 128 + 1 + 191. Refilling at 2 per second then takes
// 320 frames.
TEST(BreathController, HoldingFromAFullMeter) {
    PlayerRoom room({}, kFrame);
    room.play("0 key LeftShift down");
    room.step();
    // The heartbeat source was added at start, set to loop its clip.
    auto sources = room.player()->getComponents<AudioSource>();
    // Asserted rather than expected, because the reads of sources[1] would run past the end if the
    // second source were absent.
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_TRUE(sources[1]->loop);
    EXPECT_FALSE(sources[1]->playOnStart);
    ASSERT_TRUE(sources[1]->clip);
    EXPECT_EQ(sources[1]->clip->path, "audio/heartbeat_loop.wav");
    EXPECT_EQ(state(room.breath(), "heartbeatSource"), "Player");

    EXPECT_NEAR(breathOf(room), 10 - kFrame, 1e-5f);
    EXPECT_EQ(room.movement()->walkSpeed, 2);
    EXPECT_EQ(room.movement()->footstepVolume, 0);
    EXPECT_TRUE(state(room.movement(), "isCrouching").get<bool>()) << "Left Shift crouches as well";
    // The target strength is 0.45 plus 0.2 times the used share of the meter, and the vignette
    // closes on it from 0 at 5 per second: about 0.4503 × 5/64 = 0.0352 after one frame.
    EXPECT_NEAR(vignetteOf(room).intensity, (0.45f + 0.2f * kFrame / 10) * 5 * kFrame, 1e-6f);
    EXPECT_EQ(room.get<PostProcessVolume>("Volume")->sharedProfile->vignette()->intensity, 0)
        << "the volume's own copy changes, not the shared profile";

    room.step(62);  // 63 frames held
    EXPECT_FALSE(stealthy(room));
    room.step();  // holdTimer reaches stealthDelay exactly
    EXPECT_TRUE(stealthy(room));
    EXPECT_EQ(room.log().count(kStealthLine), 1);

    room.step(256);  // 5 s held: half the meter
    EXPECT_NEAR(breathOf(room), 5, 1e-5f);
    auto beat = heartbeat(room.voices());
    ASSERT_TRUE(beat);
    EXPECT_TRUE(beat->loop);
    // Half a meter gives 1 + 0.5 × (2.5 - 1) = 1.75.
    EXPECT_FLOAT_EQ(beat->pitch, 1.75f) << "halfway between 1 and maxHeartRate";

    room.step(128);  // 7 s: the meter at exactly 30 % still turns the colour toward black
    EXPECT_NEAR(breathOf(room), 3, 1e-5f);
    EXPECT_EQ(vignetteOf(room).color, Color::black());
    room.step();  // just below: toward red
    // The red channel starts from 0 and eases toward 1 at 2 per second, so one frame brings it to
    // 2/64 = 0.03125.
    EXPECT_FLOAT_EQ(vignetteOf(room).color.r, 2 * kFrame);
    EXPECT_EQ(vignetteOf(room).color.g, 0);

    room.step(191);  // 10 s: empty
    EXPECT_EQ(breathOf(room), 0);
    EXPECT_TRUE(exhausted(room));
    EXPECT_FALSE(stealthy(room));
    // Running empty clears the timer in the same frame, so the next hold has to last the whole
    // stealth delay again.
    EXPECT_EQ(holdTimerOf(room), 0);
    EXPECT_EQ(room.log().count(kExhaustedLine), 1);
    EXPECT_EQ(room.log().count(kStealthLine), 1);
    EXPECT_EQ(room.movement()->walkSpeed, 2) << "restored only by the next frame's recovery";
    beat = heartbeat(room.voices());
    ASSERT_TRUE(beat);
    EXPECT_NEAR(beat->pitch, 2.5f, 1e-5f) << "maxHeartRate at an empty meter";

    // Exhausted and still pressing: silent heart, speed and steps restored, the player still
    // crouches, the vignette stays on and reddens.
    float red = vignetteOf(room).color.r;
    float intensity = vignetteOf(room).intensity;
    room.step();
    EXPECT_FALSE(heartbeat(room.voices()));
    EXPECT_EQ(sources[1]->pitch, 1);
    EXPECT_EQ(room.movement()->walkSpeed, 5);
    EXPECT_EQ(room.movement()->footstepVolume, 0.5f);
    EXPECT_TRUE(state(room.movement(), "isCrouching").get<bool>());
    EXPECT_GT(vignetteOf(room).color.r, red);
    EXPECT_GT(vignetteOf(room).intensity, intensity);
    EXPECT_FALSE(stealthy(room));

    // The frame after the empty one was the first to recover, so 319 frames have given 319 × 2/64
    // = 9.97. Exhaustion lasts until the meter is completely full.
    room.step(318);  // 14.98 s
    EXPECT_TRUE(exhausted(room));
    room.step();  // 15 s: full again
    EXPECT_EQ(breathOf(room), 10);
    EXPECT_FALSE(exhausted(room));
    // The key was never released, so the end of exhaustion alone starts the next hold.
    room.step();  // and held again at once
    EXPECT_NEAR(breathOf(room), 10 - kFrame, 1e-5f);
    EXPECT_EQ(room.movement()->walkSpeed, 2);
    EXPECT_TRUE(heartbeat(room.voices()));
    EXPECT_EQ(room.log().count(kExhaustedLine), 1);
}

// The script's times fall on frames 32, 48 and 304. An event takes effect in the frame that starts
// at its time, so 32 steps still see the whole first hold and step 33 is the first one released.
TEST(BreathController, ReleaseEndsStealthAndTheMeterRefills) {
    PlayerRoom room({}, kFrame);
    // Held for 0.5 s, free for 0.25 s (the meter fills up again), held from 0.75 s to 4.75 s.
    room.play("0 key LeftShift down\n0.5 key LeftShift up\n0.75 key LeftShift down\n4.75 key LeftShift up");
    room.step(32);
    EXPECT_NEAR(holdTimerOf(room), 0.5f, 1e-5f);
    room.step();
    EXPECT_EQ(holdTimerOf(room), 0);
    EXPECT_EQ(room.movement()->walkSpeed, 5);
    EXPECT_NEAR(breathOf(room), 9.5f + 2 * kFrame, 1e-5f);
    // 33 + 63 = 96 frames, 48 of them in the second press. Had the first 0.5 s carried over, the
    // timer would stand at 1.25 s and stealth would already be on.
    room.step(63);  // 1.5 s: 0.75 s into the second press
    EXPECT_NEAR(holdTimerOf(room), 0.75f, 1e-5f) << "the second press counts from 0";
    EXPECT_FALSE(stealthy(room));
    room.step(16);
    EXPECT_TRUE(stealthy(room));
    room.step(193);  // the first frame after the release at 4.75 s, 4 s held: 6 left
    EXPECT_FALSE(stealthy(room));
    EXPECT_NEAR(breathOf(room), 6 + 2 * kFrame, 1e-5f);
    // 127 refilling frames give 6 + 127/32 = 9.97, and the 128th closes the gap.
    room.step(126);
    EXPECT_LT(breathOf(room), 10);
    room.step();  // 6.75 s: full 2 s after the release
    EXPECT_EQ(breathOf(room), 10);
    EXPECT_EQ(room.log().count(kStealthLine), 1);
}

// Two settings are crossed: the inventory's mode selects what holds the breath, the control scheme
// selects what crouches. That is why a case can crouch without holding.
TEST(BreathController, InputFollowsTheInventorysMode) {
    struct Case {
        const char* name;
        std::vector<Engine::FieldOverride> overrides;
        const char* script;
        bool holds, crouches;
    };
    const Case cases[] = {
        {"PC: the key", {}, "0 key LeftShift down", true, true},
        {"PC: the on-screen button does nothing", {scheme("Touchscreen")}, "0 touch 1 down 1140 150", false, true},
        {"Mobile: the on-screen button", {scheme("Touchscreen"), inputMode("Mobile")}, "0 touch 1 down 1140 150", true,
         true},
        {"Mobile: the key does nothing, the keyboard scheme still crouches", {inputMode("Mobile")},
         "0 key LeftShift down", false, true},
        {"Mobile without a button", {inputMode("Mobile"), set("Player", "BreathController", "mobileButton", nullptr)},
         "0 touch 1 down 1140 150", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerRoom room(c.overrides, kFrame);
        room.play(c.script);
        // Past the 1 s stealth delay but far from an empty meter, so the effects of a hold all
        // show together.
        room.run(1.5);
        EXPECT_EQ(stealthy(room), c.holds);
        EXPECT_EQ(breathOf(room) < 10, c.holds);
        EXPECT_EQ(room.movement()->walkSpeed, c.holds ? 2 : 5);
        EXPECT_EQ(heartbeat(room.voices()).has_value(), c.holds);
        EXPECT_EQ(state(room.movement(), "isCrouching").get<bool>(), c.crouches);
        EXPECT_EQ(vignetteOf(room).intensity > 0.3f, c.holds);
    }
}

TEST(BreathController, WithoutAnInventoryTheBreathIsNeverHeld) {
    struct Case {
        const char* name;
        bool destroyAfterStart;
    };
    const Case cases[] = {{"no inventory in the level", false}, {"the inventory destroyed", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector dark{set("Volume", "PostProcessVolume", "sharedProfile", "profiles/Dark.json")};
        std::unique_ptr<PlayerRoom> room;
        if (c.destroyAfterStart) {
            room = std::make_unique<PlayerRoom>(dark, kFrame);
            room->scene().destroy(room->find("Inventory"));
            room->step();  // taken at start, gone at the end of the frame
        } else {
            room = std::make_unique<PlayerRoom>(PlayerRoom::without({"Inventory", "Canvas/InventoryButton", "Canvas/InventoryPanel"}), dark, kFrame);
        }
        // Cleared so that the final check for an empty log covers the time with the key held, not
        // the start-up.
        room->log().clear();
        room->play("0 key LeftShift down");
        room->step();
        // A vignette that starts on fades out from the first frame.
        float first = vignetteOf(*room).intensity;
        EXPECT_LT(first, 0.4f);
        if (!c.destroyAfterStart) {
            // Fading runs at 2 per second: 0.4 × (1 - 2/64) = 0.3875. The destroyed case has
            // already run one frame before this, so its exact value is not compared.
            EXPECT_NEAR(first, 0.4f * (1 - 2 * kFrame), 1e-6f);
        }
        room->run(2);
        EXPECT_FALSE(stealthy(*room));
        EXPECT_EQ(breathOf(*room), 10);
        EXPECT_EQ(room->movement()->walkSpeed, 5);
        EXPECT_EQ(room->movement()->footstepVolume, 0.5f);
        EXPECT_FALSE(heartbeat(room->voices()));
        // 129 frames of fading leave about 0.4 × 0.96875^129 = 0.0067.
        EXPECT_LT(vignetteOf(*room).intensity, 0.01f);
        EXPECT_TRUE(state(room->movement(), "isCrouching").get<bool>()) << "crouching does not need the inventory";
        EXPECT_EQ(room->log().lines().size(), 0u);
    }
}
