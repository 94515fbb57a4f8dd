// Flickering lamps: lit from the first frame, phases of random length within their ranges (fixed
// when the ends are equal), the hum only while lit at a new pitch each time, and still at a
// time scale of 0.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/render/Light.h"
#include "tests/game/ambience/AmbienceRoom.h"

using namespace sb;
using game::test::AmbienceRoom;
using game::test::kAmbienceFrame;
using game::test::set;

namespace {

struct Phase {
    bool lit;
    int frames;
    float pitch;  // of the hum at the start of a lit phase; 0 without one
};

// Steps frame by frame, checks that the lamp hums exactly while lit, and returns its phases
// (the last one may be cut short).
std::vector<Phase> phasesOf(AmbienceRoom& room, const char* lamp, int frames, const char* humClip = "audio/hum.wav") {
    std::vector<Phase> phases;
    auto* light = room.get<Light>(lamp);
    for (int i = 0; i < frames; ++i) {
        room.step();
        bool lit = light->enabled();
        auto voices = room.voicesOf(lamp);
        if (humClip) {
            EXPECT_EQ(voices.size(), lit ? 1u : 0u) << "frame " << i + 1;
            if (!voices.empty()) {
                EXPECT_EQ(voices[0].clip, humClip);
                EXPECT_TRUE(voices[0].loop);
                EXPECT_TRUE(voices[0].spatial);
            }
        } else {
            EXPECT_TRUE(voices.empty());
        }
        if (phases.empty() || phases.back().lit != lit) {
            float pitch = 0;
            if (lit && !voices.empty()) {
                EXPECT_EQ(voices[0].time, 0) << "each lit phase plays the hum from its start";
                pitch = voices[0].pitch;
            }
            phases.push_back({lit, 0, pitch});
        }
        ++phases.back().frames;
    }
    return phases;
}

}  // namespace

TEST(FlickerLight, LitFromTheFirstFrameWithFixedPhasesWhenTheEndsAreEqual) {
    AmbienceRoom room({set("Lamp", "FlickerLight", "minOnTime", 0.25), set("Lamp", "FlickerLight", "maxOnTime", 0.25),
                       set("Lamp", "FlickerLight", "minOffTime", 0.5), set("Lamp", "FlickerLight", "maxOffTime", 0.5)});
    auto phases = phasesOf(room, "Lamp", 16 + 32 + 16 + 32 + 16);
    ASSERT_EQ(phases.size(), 5u);
    for (size_t i = 0; i < phases.size(); ++i) {
        EXPECT_EQ(phases[i].lit, i % 2 == 0) << "phase " << i;
        EXPECT_EQ(phases[i].frames, phases[i].lit ? 16 : 32) << "phase " << i;
        if (phases[i].lit) {
            EXPECT_GE(phases[i].pitch, 0.9f);
            EXPECT_LE(phases[i].pitch, 1.1f);
        }
    }
    EXPECT_NE(phases[0].pitch, phases[2].pitch) << "a new pitch for each lit phase";
    auto* source = room.get<AudioSource>("Lamp");
    EXPECT_FLOAT_EQ(source->volume, 0.4f);
    EXPECT_FALSE(source->playOnStart);

    // Paused, the lamp holds its state.
    bool lit = room.get<Light>("Lamp")->enabled();
    Time::setTimeScale(0);
    room.step(100);
    EXPECT_EQ(room.get<Light>("Lamp")->enabled(), lit);
    Time::setTimeScale(1);
}

TEST(FlickerLight, PhasesFallWithinTheirRanges) {
    AmbienceRoom room;
    auto phases = phasesOf(room, "Lamp", int(60 / kAmbienceFrame));
    phases.pop_back();  // cut short
    // A wait of s seconds ends on the first frame that reaches it: ceil(s * 64) frames.
    struct Range {
        bool lit;
        int shortest, longest;
    } ranges[] = {{true, 4, 48}, {false, 7, 64}};
    for (auto& r : ranges) {
        SCOPED_TRACE(r.lit ? "lit" : "dark");
        std::vector<int> lengths;
        for (auto& p : phases)
            if (p.lit == r.lit) lengths.push_back(p.frames);
        ASSERT_GT(lengths.size(), 30u);
        auto [shortest, longest] = std::minmax_element(lengths.begin(), lengths.end());
        EXPECT_GE(*shortest, r.shortest);
        EXPECT_LE(*longest, r.longest);
        // Spread over the range, not stuck at one end.
        EXPECT_LE(*shortest, r.shortest + (r.longest - r.shortest) / 5);
        EXPECT_GE(*longest, r.longest - (r.longest - r.shortest) / 5);
    }
}

TEST(FlickerLight, WithoutAHumClipOfItsOwnItHumsItsSourcesClipOrNothing) {
    AmbienceRoom room;
    // The designer's clip on the source, at the source's own volume.
    auto phases = phasesOf(room, "DesignerHum", 200);
    EXPECT_TRUE(phases[0].lit);
    EXPECT_GT(phases.size(), 2u);
    EXPECT_FLOAT_EQ(room.get<AudioSource>("DesignerHum")->volume, 0.8f);
    // No clip anywhere: it flickers silently.
    AmbienceRoom silent;
    auto quiet = phasesOf(silent, "SilentLamp", 200, nullptr);
    EXPECT_TRUE(quiet[0].lit);
    EXPECT_GT(quiet.size(), 2u);
}
