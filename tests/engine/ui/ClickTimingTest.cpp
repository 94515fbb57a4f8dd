// Handlers called by a click run inside the frame's own time: what they start counts its waits
// from the click's frame.
#include <gtest/gtest.h>

#include "engine/data/SceneFile.h"
#include "engine/data/TypeRegistry.h"
#include "tests/support/Harness.h"

using namespace sb;

namespace {

// Raised by a button's operation, lowered when the wait it started is over.
class ClickWaiter : public Script {
public:
    void WaitFrame() { startRoutine(lowerAfterFrame()); }
    void WaitSeconds(float seconds) { startRoutine(lowerAfter(seconds)); }
    void CallLater(float seconds) {
        waiting = true;
        invoke("Lower", seconds);
    }
    void Lower() { waiting = false; }
    static void describe(TypeBuilder<ClickWaiter>& t) {
        t.state("waiting", &ClickWaiter::waiting);
        t.method("WaitFrame", &ClickWaiter::WaitFrame);
        t.method("WaitSeconds", &ClickWaiter::WaitSeconds);
        t.method("CallLater", &ClickWaiter::CallLater);
        t.method("Lower", &ClickWaiter::Lower);
    }

private:
    Routine lowerAfterFrame() {
        waiting = true;
        co_await nextFrame();
        waiting = false;
    }
    Routine lowerAfter(float seconds) {
        waiting = true;
        co_await waitSeconds(seconds);
        waiting = false;
    }
    bool waiting = false;
};
ComponentType<ClickWaiter> clickWaiterType("ClickWaiter");

std::string sceneWithButtonCalling(const std::string& call, float arg) {
    std::string binding = R"({ "target": "Waiter", "call": ")" + call + "\"";
    if (call != "WaitFrame") binding += ", \"arg\": " + std::to_string(arg);
    return R"({ "objects": [
      { "name": "Waiter", "components": [ { "type": "ClickWaiter" } ] },
      { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
        { "name": "Go", "components": [ { "type": "Button", "onClick": [ )" +
           binding + " } ] } ] } ] } ] }";
}

// The waiter's flag as the scene dump writes it.
bool dumpedWaiting(test::Harness& h) {
    Json dump = h.engine().dumpScene();
    for (auto& o : dump["objects"])
        if (o["path"] == "Waiter")
            for (auto& c : o["components"])
                if (c["type"] == "ClickWaiter") return c["fields"]["waiting"].get<bool>();
    ADD_FAILURE() << "no Waiter in the dump";
    return false;
}

}  // namespace

TEST(ClickTiming, WaitsStartedByAClickCountFromTheClicksFrame) {
    struct Case {
        float frameTime;
        const char* call;
        float seconds;
        int framesWaiting;  // whole frames after the click's frame in which the flag is still up
    } cases[] = {
        {1 / 60.0f, "WaitFrame", 0, 1},     {1 / 64.0f, "WaitFrame", 0, 1},
        {1 / 60.0f, "WaitSeconds", 0, 1},   {1 / 60.0f, "WaitSeconds", 0.25f, 15},
        {1 / 64.0f, "WaitSeconds", 0.25f, 16}, {1 / 60.0f, "WaitSeconds", 0.1f, 6},
        {1 / 64.0f, "WaitSeconds", 0.1f, 7},  {1 / 60.0f, "CallLater", 0.25f, 15},
        {1 / 64.0f, "CallLater", 0.1f, 7},    {1 / 64.0f, "CallLater", 0.25f, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.call) + " " + std::to_string(c.seconds) + " s at 1/" +
                     std::to_string(int(std::lround(1 / c.frameTime))) + " s frames");
        test::HarnessOptions options;
        options.frameTime = c.frameTime;
        test::Harness h(options);
        ASSERT_EQ(h.loadSceneText(sceneWithButtonCalling(c.call, c.seconds)), "");
        h.step(3);
        h.play("0 click Canvas/Go\n");
        h.step();  // the click's frame: the dump taken now shows the wait begun
        EXPECT_TRUE(dumpedWaiting(h));
        int frames = 0;
        while (dumpedWaiting(h) && frames < 100) {
            h.step();
            ++frames;
        }
        EXPECT_EQ(frames, c.framesWaiting);
    }
}
