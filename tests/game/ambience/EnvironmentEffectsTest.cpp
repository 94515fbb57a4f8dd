// Timed effects (random intervals, the first firing, one firing a frame, a restarted particle
// effect, a varying pitch) and triggered ones (the player's entry, once by default).
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/render/ParticleSystem.h"
#include "game/ambience/TriggerEffect.h"
#include "tests/game/ambience/AmbienceRoom.h"

using namespace sb;
using game::test::AmbienceRoom;
using game::test::kAmbienceFrame;
using game::test::set;
using game::test::state;

namespace {

// The frames (counted from 1) in which the sparks fired, and the pitch of each firing.
struct Firings {
    std::vector<int> frames;
    std::vector<float> pitches;
};
Firings firings(AmbienceRoom& room, int frames) {
    Firings out;
    for (int i = 1; i <= frames; ++i) {
        room.step();
        for (auto& v : room.voicesOf("Sparks")) {
            if (!v.oneShot || v.time != 0) continue;
            out.frames.push_back(i);
            out.pitches.push_back(v.pitch);
        }
    }
    return out;
}

int particles(AmbienceRoom& room, const char* path) {
    return state(room.get<ParticleSystem>(path), "particleCount").get<int>();
}

}  // namespace

TEST(TimedEnvironmentEffect, FiresAtOnceOrAfterItsFirstIntervalThenEveryInterval) {
    struct Case {
        const char* label;
        bool startRandomly;
        std::vector<int> frames;
    } cases[] = {
        {"not started randomly: in the first frame", false, {1, 64, 128, 192}},
        {"started randomly: after the first interval", true, {64, 128, 192}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.label);
        AmbienceRoom room({set("Sparks", "TimedEnvironmentEffect", "startRandomly", c.startRandomly),
                           set("Sparks", "TimedEnvironmentEffect", "minTime", 1),
                           set("Sparks", "TimedEnvironmentEffect", "maxTime", 1)});
        EXPECT_EQ(firings(room, 200).frames, c.frames);
        auto* source = room.get<AudioSource>("Sparks");
        EXPECT_FLOAT_EQ(source->spatialBlend, 1);
        EXPECT_FALSE(source->playOnStart);
        EXPECT_TRUE(room.voicesOf("Sparks").back().spatial);
    }
}

TEST(TimedEnvironmentEffect, IntervalsAndPitchesFallWithinTheirRanges) {
    AmbienceRoom room;
    Firings f = firings(room, int(120 / kAmbienceFrame));
    ASSERT_GT(f.frames.size(), 20u);
    // A timer of s seconds runs out on frame ceil(s * 64): 2 to 5 s is 128 to 320 frames.
    int shortest = 1 << 30, longest = 0;
    for (size_t i = 1; i < f.frames.size(); ++i) {
        shortest = std::min(shortest, f.frames[i] - f.frames[i - 1]);
        longest = std::max(longest, f.frames[i] - f.frames[i - 1]);
    }
    EXPECT_GE(shortest, 128);
    EXPECT_LE(longest, 320);
    EXPECT_LT(shortest, 160) << "spread over the range";
    EXPECT_GT(longest, 288);
    EXPECT_GE(f.frames[0], 128) << "the first after an interval of its own";
    float low = *std::min_element(f.pitches.begin(), f.pitches.end());
    float high = *std::max_element(f.pitches.begin(), f.pitches.end());
    EXPECT_GE(low, 0.9f);
    EXPECT_LE(high, 1.1f);
    EXPECT_GT(high - low, 0.1f) << "a pitch of its own for each firing";
}

TEST(TimedEnvironmentEffect, FiresAtMostOnceAFrameAndRestartsItsParticles) {
    // Frames of a quarter second against an interval of a tenth.
    AmbienceRoom room({set("Sparks", "TimedEnvironmentEffect", "minTime", 0.1),
                       set("Sparks", "TimedEnvironmentEffect", "maxTime", 0.1)},
                      0.25f);
    for (int i = 1; i <= 8; ++i) {
        room.step();
        EXPECT_EQ(room.oneShotsStarted("Sparks"), 1) << "frame " << i;
    }
    // Each firing stops and plays the sparks again: a new burst while the last is still out.
    EXPECT_EQ(particles(room, "Sparks"), 10 * 8) << "a lifetime of 3 s: none has gone yet";
}

TEST(TriggerEffect, FiresWhenThePlayerWalksInOnceUnlessAllowedAgain) {
    struct Case {
        const char* label;
        std::vector<const char*> entries;  // who walks in, one after another
        bool triggerOnce;
        int firings;
    } cases[] = {
        {"the player, twice", {"Player", "Player"}, true, 1},
        {"the player, twice, allowed again", {"Player", "Player"}, false, 2},
        {"an untagged crate does not use it up", {"Crate", "Player"}, true, 1},
        {"an untagged collider below an object tagged Player", {"Carrier"}, true, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.label);
        AmbienceRoom room({set("Scare", "TriggerEffect", "triggerOnce", c.triggerOnce)});
        room.step(2);
        Vec3 zone = room.find("Scare")->transform()->position();
        int sounds = 0;
        for (const char* who : c.entries) {
            Transform* t = room.find(who)->transform();
            Vec3 away = t->position();
            t->setPosition(zone);
            for (int i = 0; i < 6; ++i) {
                room.step();
                sounds += room.oneShotsStarted("Scare");
            }
            t->setPosition(away);
            room.step(6);
        }
        EXPECT_EQ(sounds, c.firings);
        EXPECT_EQ(state(room.get<game::TriggerEffect>("Scare"), "hasPlayed"), c.firings > 0);
        // Told to play, never stopped first: a second entry while it still plays adds nothing.
        EXPECT_EQ(particles(room, "Scare"), c.firings > 0 ? 10 : 0);
    }
}

TEST(TriggerEffect, PlaysOnASourceOfItsOwnAtPitchOne) {
    AmbienceRoom room;
    room.step(2);
    auto sources = room.find("Scare")->getComponents<AudioSource>();
    ASSERT_EQ(sources.size(), 2u) << "its own, beside the designer's";
    EXPECT_FLOAT_EQ(sources[1]->spatialBlend, 1);
    EXPECT_FALSE(sources[1]->playOnStart);
    sources[0]->pitch = 1.5f;  // the designer's source is not the one used
    room.find("Player")->transform()->setPosition(room.find("Scare")->transform()->position());
    ASSERT_TRUE(room.stepUntil([&] { return room.oneShotsStarted("Scare") == 1; }, 10));
    auto voice = room.voicesOf("Scare")[0];
    EXPECT_EQ(voice.source, sources[1]);
    EXPECT_FLOAT_EQ(voice.pitch, 1);
    EXPECT_FLOAT_EQ(voice.gain, 0.6f);
    EXPECT_TRUE(voice.spatial);
}
