// The first level's ambience: the corridors' failing lamps flicker and hum while lit, sparks
// fall now and then in the north corridor, and the storage room's scare goes off once.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "game/ambience/FlickerLight.h"
#include "tests/game/player/PlayerRoom.h"
#include "tests/support/Harness.h"

using namespace sb;
using game::test::state;
using sb::test::Harness;

namespace {
// The voices of the object's sources that play the clip (only those that start this frame).
int voicesOf(Harness& h, GameObject* object, const std::string& clip, bool startingOnly = false) {
    int n = 0;
    for (auto& v : h.scene().system<AudioSystem>().voices())
        if (v.source && v.source->gameObject() == object && v.clip == clip && (!startingOnly || v.time == 0)) ++n;
    return n;
}
}  // namespace

TEST(Level01Ambience, TheCorridorsFlickerAndHumSparksFallAndTheStorageScaresOnce) {
    Harness h;
    h.loadScene("Level_01");
    h.find("Creature")->setActive(false);
    const char* lamps[] = {"Lights/CorridorLamp2/Light", "Lights/NorthCorridorDead/Light", "Lights/JunctionLamp/Light"};
    struct Seen {
        int switches = 0;
        bool lit = true;
    } seen[3];
    int sparkFirings = 0;
    GameObject* sparks = h.find("Effects/Sparks");
    for (int frame = 0; frame < 10 * 60; ++frame) {
        h.step();
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(lamps[i]);
            GameObject* lamp = h.find(lamps[i]);
            ASSERT_TRUE(lamp && lamp->getComponent<game::FlickerLight>());
            bool lit = lamp->getComponent<Light>()->enabled();
            EXPECT_TRUE(frame > 0 || lit) << "lit when the level starts";
            seen[i].switches += lit != seen[i].lit;
            seen[i].lit = lit;
            EXPECT_EQ(voicesOf(h, lamp, "audio/lamp_hum_loop.wav"), lit ? 1 : 0) << "humming only while lit";
        }
        sparkFirings += voicesOf(h, sparks, "audio/spark.wav", true);
    }
    for (int i = 0; i < 3; ++i) EXPECT_GE(seen[i].switches, 10) << lamps[i];
    EXPECT_GE(sparkFirings, 1) << "every 3 to 8 seconds";

    // Into the storage room, twice: one crash, one cloud of dust.
    GameObject* player = h.find("Player");
    Vec3 corridor = player->transform()->position();
    GameObject* scare = h.find("Effects/ScareStorage");
    int crashes = 0;
    for (int i = 0; i < 2; ++i) {
        player->transform()->setPosition(scare->transform()->position());
        for (int frame = 0; frame < 20; ++frame) {
            h.step();
            crashes += voicesOf(h, scare, "audio/scare_crash.wav", true);
            if (frame == 10) player->transform()->setPosition(corridor);
        }
    }
    EXPECT_EQ(crashes, 1);
    EXPECT_EQ(h.log().errorCount(), 0);
    EXPECT_GT(state(h.get<ParticleSystem>("Effects/ScareStorage/Dust"), "particleCount").get<int>(), 0);
}
