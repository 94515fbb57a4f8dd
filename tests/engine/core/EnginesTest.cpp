// Each engine owns its state: its random generator, its routines' clock, the class-wide
// `Instance` of its scene and its class-wide values. An engine made and gone in the middle of
// another's run changes nothing of that run.
#include <gtest/gtest.h>

#include "engine/core/ClassWide.h"
#include "engine/core/Random.h"
#include "engine/data/TypeRegistry.h"
#include "tests/support/Harness.h"

using namespace sb;

namespace {

class Keeper : public Script {
public:
    static inline SceneInstance<Keeper> Instance;
    static inline EngineWide<int> awakened{0};
    std::vector<float> draws;
    uint64_t waitedAt = 0;

    void Awake() override {
        Instance = this;
        awakened = awakened + 1;
    }
    void Update() override { draws.push_back(Random::value()); }
    void startWait(float seconds) { startRoutine(waitFor(seconds)); }

private:
    Routine waitFor(float seconds) {
        co_await waitSeconds(seconds);
        waitedAt = Time::frameCount();
    }
};
ComponentType<Keeper> keeperType("EnginesTestKeeper");

struct Outcome {
    std::vector<float> draws;
    uint64_t waitedAt;
    bool ownInstance;
    int awakened;
    bool operator==(const Outcome&) const = default;
};

Outcome run(bool anotherEngineMeanwhile) {
    test::HarnessOptions options;
    options.seed = 5;
    test::Harness h(options);
    Keeper* keeper = nullptr;
    h.buildScene([&](Scene& s) { keeper = s.createObject("Keeper")->addComponent<Keeper>(); });
    h.step(3);
    if (anotherEngineMeanwhile) {
        test::HarnessOptions other;
        other.seed = 9;
        other.frameTime = 0.05f;
        test::Harness meanwhile(other);
        meanwhile.buildScene([&](Scene& s) { s.createObject("Keeper")->addComponent<Keeper>(); });
        meanwhile.step(5);
    }
    keeper->startWait(0.1f);  // begun between frames, after the other engine has gone
    Outcome r{{}, 0, Keeper::Instance.get() == keeper, Keeper::awakened};
    h.step(10);
    r.draws = keeper->draws;
    r.waitedAt = keeper->waitedAt;
    return r;
}

}  // namespace

TEST(Engines, AnEngineMadeAndGoneMeanwhileChangesNothingOfAnothersRun) {
    Outcome alone = run(false);
    ASSERT_EQ(alone.draws.size(), 13u);
    EXPECT_EQ(alone.waitedAt, 9u);  // started after frame 3; 0.1 s of 1/60 s frames later
    EXPECT_TRUE(alone.ownInstance);
    EXPECT_EQ(alone.awakened, 1);
    Outcome interrupted = run(true);
    EXPECT_EQ(interrupted.draws, alone.draws);
    EXPECT_EQ(interrupted.waitedAt, alone.waitedAt);
    EXPECT_TRUE(interrupted.ownInstance);
    EXPECT_EQ(interrupted.awakened, 1);
}
