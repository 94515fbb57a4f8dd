/*
 * Checks routines (coroutines run by the engine) and delayed calls by the frame in which they go
 * on. Sequencer's routines append entries to steps, most of them with the current frame number,
 * and the tests compare these with frames worked out by hand. Fixture makes that possible: it
 * fixes the frame time at 0.02 s and has already run frame 1 when a test begins. A wait started
 * there is due after as many frames as its scaled time needs.
 */
#include <gtest/gtest.h>

#include "engine/data/TypeRegistry.h"
#include "tests/support/Harness.h"

using namespace sb;

namespace {
class Sequencer : public Script {
public:
    std::vector<std::string> steps;
    void Ping() { steps.push_back("ping"); }
    // Registering the method under a name is what lets invoke("Ping", ...) find it.
    static void describe(TypeBuilder<Sequencer>& t) { t.method("Ping", &Sequencer::Ping); }

    Routine frames(int n) {
        steps.push_back("begin");
        for (int i = 0; i < n; ++i) {
            co_await nextFrame();
            steps.push_back("frame" + std::to_string(Time::frameCount()));
        }
    }
    Routine seconds(float s) {
        steps.push_back("wait");
        co_await waitSeconds(s);
        steps.push_back("waited@" + std::to_string(Time::frameCount()));
    }
    Routine endFrame() {
        co_await endOfFrame();
        steps.push_back("end@" + std::to_string(Time::frameCount()));
    }
    Routine child() {
        steps.push_back("child");
        co_await waitSeconds(0.05f);
        steps.push_back("child done@" + std::to_string(Time::frameCount()));
    }
    Routine parent() {
        steps.push_back("parent");
        // The child runs up to its first wait inside startRoutine; only then does the parent
        // suspend on the returned handle.
        co_await startRoutine(child());
        steps.push_back("parent done@" + std::to_string(Time::frameCount()));
    }
    // The operation is taken by value, so the coroutine frame keeps its own copy across the
    // suspension.
    Routine operation(AsyncOperation op) {
        co_await op;
        steps.push_back("op done@" + std::to_string(Time::frameCount()));
    }
};
ComponentType<Sequencer> sequencerType("RoutineSequencer");

struct Fixture {
    // The options must be ready when the harness is constructed, hence the lambda that is called
    // in place.
    test::Harness h{[] {
        test::HarnessOptions o;
        o.frameTime = 0.02f;
        return o;
    }()};
    GameObject* object = nullptr;
    Sequencer* seq = nullptr;
    Fixture() {
        h.buildScene([&](Scene& s) {
            object = s.createObject("Seq");
            seq = object->addComponent<Sequencer>();
        });
        h.step();  // frame 1
    }
    // Matches whole entries, so "frame2" is not found in "frame20".
    bool has(const std::string& s) { return std::find(seq->steps.begin(), seq->steps.end(), s) != seq->steps.end(); }
};
}  // namespace

TEST(Routine, FirstStepRunsInsideStartAndNextFrameWaitsAFrame) {
    Fixture f;
    f.seq->startRoutine(f.seq->frames(2));
    // No step has run since the start, so "begin" was written inside startRoutine.
    EXPECT_EQ(f.seq->steps, std::vector<std::string>{"begin"});
    f.h.step();
    f.h.step();
    EXPECT_EQ(f.seq->steps, (std::vector<std::string>{"begin", "frame2", "frame3"}));
}

TEST(Routine, SecondsCountScaledTimeAndZeroLastsOneFrame) {
    struct Case {
        float seconds;
        float timeScale;
        uint64_t resumedAt;
    };
    // frame time 0.02: started in frame 1, 0.1 s is reached in frame 6.
    for (Case c : {Case{0.0f, 1, 2}, Case{0.1f, 1, 6}, Case{0.1f, 0.5f, 11}}) {
        Fixture f;
        Time::setTimeScale(c.timeScale);
        f.seq->startRoutine(f.seq->seconds(c.seconds));
        f.h.step(20);
        EXPECT_TRUE(f.has("waited@" + std::to_string(c.resumedAt))) << c.seconds << " s at scale " << c.timeScale;
    }
}

TEST(Routine, TimeScaleZeroStallsSecondsButNotFrames) {
    Fixture f;
    f.seq->startRoutine(f.seq->seconds(0.05f));
    f.seq->startRoutine(f.seq->frames(1));
    Time::setTimeScale(0);
    f.h.step(50);
    EXPECT_FALSE(f.has("waited@3"));
    EXPECT_TRUE(f.has("frame2"));
    Time::setTimeScale(1);
    // Three frames at full scale add 0.06 s, enough for the 0.05 s wait.
    f.h.step(3);
    // The entry is matched by its prefix, whatever frame it names, and must occur once.
    EXPECT_EQ(std::count_if(f.seq->steps.begin(), f.seq->steps.end(),
                            [](auto& s) { return s.rfind("waited@", 0) == 0; }),
              1);
}

TEST(Routine, EndOfFrameResumesInTheSameFrame) {
    Fixture f;
    // Frame 1 is already over here, so the next end of frame is that of frame 2.
    f.seq->startRoutine(f.seq->endFrame());
    f.h.step();
    EXPECT_TRUE(f.has("end@2"));
}

TEST(Routine, WaitsForARoutineItStarted) {
    Fixture f;
    f.seq->startRoutine(f.seq->parent());
    EXPECT_EQ(f.seq->steps, (std::vector<std::string>{"parent", "child"}));
    // The child waits 0.05 s from frame 1: two frames give 0.04 s, the third 0.06 s, so it ends in
    // frame 4.
    f.h.step(5);
    // The parent goes on in the frame in which the child ends.
    EXPECT_TRUE(f.has("child done@4"));
    EXPECT_TRUE(f.has("parent done@4"));
}

TEST(Routine, WaitsForAnOperation) {
    Fixture f;
    AsyncOperation op;
    f.seq->startRoutine(f.seq->operation(op));
    f.h.step(3);
    EXPECT_TRUE(f.seq->steps.empty());
    // Completing the test's own handle reaches the copy held by the routine. This happens between
    // frames 4 and 5, and the routine goes on in frame 5.
    op.complete();
    f.h.step();
    EXPECT_TRUE(f.has("op done@5"));
}

TEST(Routine, EndsWithDeactivationAndSceneButNotWithDisable) {
    {
        Fixture f;
        f.seq->startRoutine(f.seq->frames(10));
        // Disabling the component leaves its routine running through frames 2 and 3; deactivating
        // the object is what ends it.
        f.seq->setEnabled(false);
        f.h.step(2);
        EXPECT_TRUE(f.has("frame3"));
        f.object->setActive(false);
        f.h.step(2);
        EXPECT_FALSE(f.has("frame4"));
        f.object->setActive(true);
        f.h.step(2);
        EXPECT_FALSE(f.has("frame6"));  // a deactivated routine does not come back
    }
    {
        Fixture f;
        f.seq->startRoutine(f.seq->frames(10));
        EXPECT_EQ(f.h.scene().routines().count(), 1u);
        // The new scene replaces the one that owned f.object and f.seq, so those pointers must not
        // be used after this.
        f.h.buildScene([](Scene& s) { s.createObject("Other"); });
        EXPECT_EQ(f.h.scene().routines().count(), 0u);
        f.h.step(2);  // the old frame is gone with its scene; nothing runs
    }
}

TEST(Routine, StartingOnAnInactiveObjectIsRefused) {
    Fixture f;
    f.object->setActive(false);
    // A refused start does not throw: it returns a handle that is not running and logs the reason.
    auto handle = f.seq->startRoutine(f.seq->frames(1));
    EXPECT_FALSE(handle.isRunning());
    EXPECT_TRUE(f.h.log().contains("its object is inactive"));
}

TEST(DelayedCall, ByNameWithCancelling) {
    Fixture f;
    f.seq->invoke("Ping", 0.1f);
    f.seq->invoke("Ping", 0.2f);
    EXPECT_TRUE(f.seq->isInvoking("Ping"));
    f.h.step(4);  // invoked in frame 1; 0.1 s later is frame 6
    EXPECT_TRUE(f.seq->steps.empty());
    // This step is frame 6, where the first call is due. The second would come in frame 11 and is
    // cancelled before that.
    f.h.step();
    EXPECT_EQ(f.seq->steps.size(), 1u);
    f.seq->cancelInvoke("Ping");
    EXPECT_FALSE(f.seq->isInvoking("Ping"));
    f.h.step(20);
    EXPECT_EQ(f.seq->steps.size(), 1u);
    // An unknown name is reported by the call itself, before any frame runs.
    f.seq->invoke("NoSuchOperation", 0);
    EXPECT_TRUE(f.h.log().contains("no operation \"NoSuchOperation\""));
}

TEST(DelayedCall, StallsAtTimeScaleZeroAndEndsWithDeactivation) {
    Fixture f;
    Time::setTimeScale(0);
    f.seq->invoke("Ping", 0);
    f.h.step(10);
    EXPECT_EQ(f.seq->steps.size(), 1u);  // 0 s is due at the next frame, whatever the scale
    f.seq->invoke("Ping", 0.05f);
    f.h.step(10);
    EXPECT_EQ(f.seq->steps.size(), 1u);
    // Time must run again before the object is deactivated; otherwise the pending call would stay
    // silent because of the scale and prove nothing about deactivation.
    Time::setTimeScale(1);
    f.object->setActive(false);
    f.h.step(10);
    EXPECT_EQ(f.seq->steps.size(), 1u);
}
