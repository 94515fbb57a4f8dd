/*
 * Runs one particle emitter at a fixed frame time and checks its particle count, motion, play
 * state and repeatability. The tests get their scene from one helper that pastes JSON fields into
 * a single object, then step frames and read the component. Frame counts stand for time here: 50
 * steps are one second.
 */
#include <gtest/gtest.h>

#include "engine/render/ParticleSystem.h"
#include "tests/support/Harness.h"

using namespace sb;

namespace {
// 1/50 s frames so that rates come out in whole particles.
std::unique_ptr<test::Harness> emitter(const std::string& fields) {
    test::HarnessOptions o;
    o.frameTime = 0.02f;
    auto h = std::make_unique<test::Harness>(o);
    // Fields are pasted in after a comma that is left out when there are none, as a trailing comma
    // would break the JSON.
    std::string scene = R"({ "objects": [ { "name": "Sparks", "components": [ { "type": "ParticleSystem")" +
                        (fields.empty() ? "" : ", " + fields) + "} ] } ] }";
    // EXPECT instead of ASSERT, since ASSERT returns without a value and does not compile in a
    // function that returns one.
    EXPECT_EQ(h->loadSceneText(scene), "");
    return h;
}
}  // namespace

TEST(ParticleSystem, EmitsItsBurstAndRateAndDropsParticlesAtTheEndOfTheirLives) {
    // The 51 frames of the burst cases last 1.02 s, just past the one-second cycle, so a looping
    // emitter has fired twice: 5 + 5 = 10. The first burst must still be alive then.
    struct Case {
        const char* fields;
        int frames;
        int expected;
    } cases[] = {
        {R"("rate": 0, "burst": 12)", 1, 12},
        {R"("rate": 50, "lifetime": 10)", 50, 50},                   // one second at 50 a second
        {R"("rate": 50, "lifetime": 0.5)", 100, 25},                 // steady: rate times lifetime
        {R"("rate": 0, "burst": 5, "duration": 1)", 51, 10},         // a new burst each cycle
        {R"("rate": 0, "burst": 5, "duration": 1, "looping": false)", 51, 5},
        {R"("rate": 100, "lifetime": 10, "maxParticles": 30)", 100, 30},
        {R"("rate": 50, "playOnStart": false)", 50, 0},
    };
    for (const Case& c : cases) {
        auto h = emitter(c.fields);
        h->step(c.frames);
        EXPECT_EQ(h->get<ParticleSystem>("Sparks")->particleCount(), c.expected) << c.fields;
    }
}

TEST(ParticleSystem, StopEndsEmissionAndPlayStartsANewCycle) {
    auto h = emitter(R"("rate": 0, "burst": 4, "duration": 10, "lifetime": 0.5)");
    auto* p = h->get<ParticleSystem>("Sparks");
    EXPECT_TRUE(p->isPlaying());
    p->play();  // already playing: no second burst
    EXPECT_EQ(p->particleCount(), 4);
    p->stop();
    EXPECT_FALSE(p->isPlaying());
    // 10 frames are 0.2 s, within the 0.5 s lifetime; the 20 after them make 0.6 s, past it.
    h->step(10);
    EXPECT_EQ(p->particleCount(), 4);  // what is out lives its time
    h->step(20);
    EXPECT_EQ(p->particleCount(), 0);
    p->play();
    EXPECT_TRUE(p->isPlaying());
    EXPECT_EQ(p->particleCount(), 4);
    // Stopped and played at once: a new burst beside the old one.
    p->restart();
    EXPECT_EQ(p->particleCount(), 8);
}

TEST(ParticleSystem, NonLoopingSystemStopsAfterItsDuration) {
    auto h = emitter(R"("looping": false, "duration": 0.5)");
    auto* p = h->get<ParticleSystem>("Sparks");
    // 24 frames are 0.48 s, just short of the duration; the next one reaches 0.5 s.
    h->step(24);
    EXPECT_TRUE(p->isPlaying());
    h->step(1);
    EXPECT_FALSE(p->isPlaying());
}

TEST(ParticleSystem, ParticlesMoveAlongTheEmitterAndFall) {
    auto h = emitter(R"("rate": 0, "burst": 1, "speed": 2, "spread": 0, "gravity": 1, "lifetime": 5)");
    auto* p = h->get<ParticleSystem>("Sparks");
    h->step(50);
    ASSERT_EQ(p->particleCount(), 1);
    const Particle& q = p->particles()[0];
    EXPECT_NEAR(q.position.z, 2.0f, 0.01f);   // forward at 2 m/s for a second
    // Half of 9.81 over one second is 4.9 m. The tolerance leaves room for stepwise integration:
    // updating speed before position gives 9.81 * 0.0004 * 1275 = 5.0.
    EXPECT_NEAR(q.position.y, -4.9f, 0.15f);  // falling at 9.81 m/s²
    // They stay where they were emitted when the emitter moves.
    Vec3 before = q.position;
    // A particle tied to the emitter would jump by 10 in x, the axis on which this one has no
    // speed of its own.
    h->find("Sparks")->transform()->setPosition({10, 0, 0});
    h->step();
    EXPECT_LT(std::abs(p->particles()[0].position.x - before.x), 0.01f);
}

TEST(ParticleSystem, TimeScaleZeroFreezesParticles) {
    auto h = emitter(R"("rate": 10, "lifetime": 1)");
    auto* p = h->get<ParticleSystem>("Sparks");
    h->step(10);
    int count = p->particleCount();
    // Running on for these 100 frames, or 2 s, would raise the count from about 2 towards the
    // steady 10, so an equal count shows that emission stopped too.
    Time::setTimeScale(0);
    h->step(100);
    EXPECT_EQ(p->particleCount(), count);
    // The scale is set by a static call, not on the harness, so it is put back for the tests that
    // follow in the same process.
    Time::setTimeScale(1);
}

TEST(ParticleSystem, SameSeedSameParticles) {
    auto run = [] {
        auto h = emitter(R"("rate": 30, "radius": 1, "spread": 60)");
        h->step(20);
        // The lambda's deduced return type makes this a copy, which outlives the harness destroyed
        // on return.
        return h->get<ParticleSystem>("Sparks")->particles();
    };
    auto a = run(), b = run();
    ASSERT_FALSE(a.empty());
    ASSERT_EQ(a.size(), b.size());
    // Exact equality is meant: the same seed and the same steps must repeat the same arithmetic.
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].position, b[i].position);
}
