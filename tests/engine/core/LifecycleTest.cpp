/*
 * Drives small scripts through a test harness and checks which lifecycle calls they get, in what
 * order, and what happens when one throws. The scripts append "label:Step" entries to one journal
 * shared by the whole program, and the tests compare, count or locate those entries. Because the
 * journal outlives a test, those that read it clear it before they make their harness. Objects
 * come from scene text or from code; `h.step()` then runs frames, and calls made between steps
 * show what takes effect at once and what waits.
 */
#include <gtest/gtest.h>

#include "engine/data/TypeRegistry.h"
#include "tests/support/Harness.h"

using namespace sb;

namespace {
// Appended to by Recorder and Stepper, and emptied by nothing but the tests themselves. A test
// that counts entries without clearing first would also count those of the tests before it.
std::vector<std::string> journal;

// Writes each lifecycle call to the journal as "name:Step".
class Recorder : public Script {
public:
    // The default matters: tests that add a Recorder from code leave the label alone and look for
    // "r:Update", "r:OnDisable" and so on.
    std::string label = "r";
    Ref<GameObject> toActivate;
    void Awake() override { journal.push_back(label + ":Awake"); }
    void OnEnable() override { journal.push_back(label + ":OnEnable"); }
    void Start() override { journal.push_back(label + ":Start"); }
    void Update() override {
        journal.push_back(label + ":Update");
        // The own entry is written first, so the target's Awake and OnEnable, which run inside
        // this call, land after "label:Update" in the journal.
        if (toActivate) toActivate->setActive(true);
    }
    void OnDisable() override { journal.push_back(label + ":OnDisable"); }
    void OnDestroy() override { journal.push_back(label + ":OnDestroy"); }
    static void describe(TypeBuilder<Recorder>& t) {
        t.field("label", &Recorder::label);
        t.field("toActivate", &Recorder::toActivate);
    }
};
// The registered name, not the C++ name, is what scene text gives as "type" and what Needy
// requires, so the strings must agree.
ComponentType<Recorder> recorderType("LifecycleRecorder");

// Has no steps of its own; it is there for its requirement, which should bring a Recorder along
// when it is added.
class Needy : public Script {
public:
    static void describe(TypeBuilder<Needy>& t) { t.require("LifecycleRecorder"); }
};
ComponentType<Needy> needyType("LifecycleNeedy");

// Steps of its own in one kind of step only, and one that can be told to throw.
class Stepper : public Script {
public:
    // Neither member is described to the registry, so a test sets them through the pointer that
    // `addComponent` returns.
    std::string label = "s";
    bool throws = false;
    void Update() override { step("Update"); }
    // Writes before it throws, so a failing step still leaves its entry. The test counts on that:
    // it expects six entries although 'b' throws both times.
    void step(const char* name) {
        journal.push_back(label + ":" + name);
        if (throws) throw std::runtime_error("boom");
    }
};
ComponentType<Stepper> stepperType("LifecycleStepper");
// Inherits Update as well, so its journal holds both kinds of entry and a reader has to filter for
// the step it means.
class FixedStepper : public Stepper {
public:
    void FixedUpdate() override { step("FixedUpdate"); }
};
ComponentType<FixedStepper> fixedStepperType("LifecycleFixedStepper");

// Throws from the one step named in `throwIn`.
class Thrower : public Script {
public:
    // Compared with the names that the overrides below pass to `fail`, so it must be spelled like
    // the method, as in "OnTriggerEnter".
    std::string throwIn;
    void Awake() override { fail("Awake"); }
    void OnEnable() override { fail("OnEnable"); }
    void Start() override { fail("Start"); }
    void Update() override { fail("Update"); }
    void FixedUpdate() override { fail("FixedUpdate"); }
    void OnTriggerEnter(Collider&) override { fail("OnTriggerEnter"); }
    void OnDisable() override { fail("OnDisable"); }
    void OnDestroy() override { fail("OnDestroy"); }
    // At most one kind of step matches, so a single reported failure can be traced to the step
    // under test.
    void fail(const std::string& step) {
        if (step == throwIn) throw std::runtime_error("boom");
    }
    static void describe(TypeBuilder<Thrower>& t) { t.field("throwIn", &Thrower::throwIn); }
};
ComponentType<Thrower> throwerType("LifecycleThrower");

// Counts whole entries that are equal, so "r:Update" does not take in "r:FixedUpdate".
int count(const std::string& entry) { return int(std::count(journal.begin(), journal.end(), entry)); }
// Gives the position of the first such entry. One that is absent gives `journal.size()`, which is
// later than the position of any entry that is there.
size_t indexOf(const std::string& entry) {
    return size_t(std::find(journal.begin(), journal.end(), entry) - journal.begin());
}
}  // namespace

TEST(Lifecycle, EveryCreationStepRunsBeforeAnyStart) {
    journal.clear();
    test::Harness h;
    ASSERT_EQ(h.loadSceneText(R"({"objects": [
        {"name": "A", "components": [{"type": "LifecycleRecorder", "label": "a"}]},
        {"name": "B", "components": [{"type": "LifecycleRecorder", "label": "b"}],
         "children": [{"name": "C", "components": [{"type": "LifecycleRecorder", "label": "c"}]}]}]})"),
              "");
    // The load alone produces these six calls, with no frame run. They go depth first in file
    // order, and a component's OnEnable follows its own Awake before the next component wakes.
    EXPECT_EQ(journal, (std::vector<std::string>{"a:Awake", "a:OnEnable", "b:Awake", "b:OnEnable", "c:Awake",
                                                 "c:OnEnable"}));
    h.step();
    // "c:OnEnable" is the last creation entry, as the exact list above has shown, so a Start that
    // comes after it comes after them all.
    for (auto s : {"a:Start", "b:Start", "c:Start"}) EXPECT_LT(indexOf("c:OnEnable"), indexOf(s));
    // 'a' stands first in the scene, yet its Update has to wait until 'b' and 'c' have started
    // too.
    for (auto s : {"a:Start", "b:Start", "c:Start"}) EXPECT_LT(indexOf(s), indexOf("a:Update"));
}

TEST(Lifecycle, InactiveAtLoadWakesWhenFirstActivated) {
    journal.clear();
    test::Harness h;
    ASSERT_EQ(h.loadSceneText(R"({"objects": [
        {"name": "Sleeper", "active": false, "components": [{"type": "LifecycleRecorder", "label": "s"}]},
        {"name": "Waker", "components": [{"type": "LifecycleRecorder", "label": "w", "toActivate": null}]}]})"),
              "");
    // Two frames with no target set: the Waker updates, and the inactive object must stay without
    // even an Awake.
    h.step(2);
    EXPECT_EQ(count("s:Awake"), 0);
    // The target is set now rather than in the scene text, so that the object has first been
    // asleep through whole frames.
    h.find("Waker")->getComponent<Recorder>()->toActivate = Ref<GameObject>(h.find("Sleeper"));
    h.step();  // activated during Update: Awake and OnEnable at once, Start before its first Update
    EXPECT_EQ(count("s:Awake"), 1);
    EXPECT_EQ(count("s:OnEnable"), 1);
    // The activation came in the middle of a frame, and that frame does not start the newcomer;
    // the next one does.
    EXPECT_EQ(count("s:Start"), 0);
    h.step();
    EXPECT_EQ(count("s:Start"), 1);
    EXPECT_LT(indexOf("s:Start"), indexOf("s:Update"));
}

TEST(Lifecycle, DisableStopsStepsAndDeactivateCallsOnDisable) {
    journal.clear();
    test::Harness h;
    GameObject* o = nullptr;
    Recorder* r = nullptr;
    h.buildScene([&](Scene& s) {
        o = s.createObject("A");
        r = o->addComponent<Recorder>();
    });
    h.step();
    // Called between frames. OnDisable is expected straight away, since the count is read with no
    // step in between.
    r->setEnabled(false);
    EXPECT_EQ(count("r:OnDisable"), 1);
    // Kept as a base: three more frames must add nothing to it while the script is disabled.
    int updates = count("r:Update");
    h.step(3);
    EXPECT_EQ(count("r:Update"), updates);
    r->setEnabled(true);
    // One call came from creation, the second from switching the script on again.
    EXPECT_EQ(count("r:OnEnable"), 2);
    EXPECT_EQ(count("r:Start"), 1);  // Start runs once
    o->setActive(false);
    // Deactivating the object reaches its enabled script as OnDisable: one from
    // `setEnabled(false)` above, one from here.
    EXPECT_EQ(count("r:OnDisable"), 2);
    o->setActive(false);  // no change, no call
    EXPECT_EQ(count("r:OnDisable"), 2);
}

// Each script gets the steps it has, in the order the scripts were added; one that throws is
// reported with its step and object, and the others go on, the thrower too in the next frame.
TEST(Lifecycle, AThrowingStepIsReportedAndTheOthersGoOn) {
    for (const char* step : {"Update", "FixedUpdate"}) {
        SCOPED_TRACE(step);
        journal.clear();
        test::HarnessOptions options;
        options.frameTime = 0.02f;  // one physics step a frame
        test::Harness h(options);
        std::vector<Stepper*> s;
        h.buildScene([&](Scene& scene) {
            for (const char* label : {"a", "b", "c"}) {
                // Both branches end up as `Stepper*`, so the rest of the test is the same for the
                // two kinds. The fixed pass needs the derived class, because Stepper itself has no
                // FixedUpdate.
                Stepper* st = std::string(step) == "Update" ? scene.createObject(label)->addComponent<Stepper>()
                                                            : scene.createObject(label)->addComponent<FixedStepper>();
                st->label = label;
                s.push_back(st);
            }
        });
        // Set before the first frame, so 'b' throws in both frames. It stands in the middle, so
        // 'a' shows what ran before the failure and 'c' what ran after it.
        s[1]->throws = true;
        h.step(2);
        std::string expected[] = {"a:", "b:", "c:", "a:", "b:", "c:"};
        std::vector<std::string> mine;
        // The colon keeps the two kinds apart: ":Update" is not found in "a:FixedUpdate", which
        // matters because a FixedStepper writes both.
        for (auto& e : journal)
            if (e.find(std::string(":") + step) != std::string::npos) mine.push_back(e);
        ASSERT_EQ(mine.size(), 6u);
        for (size_t i = 0; i < 6; ++i) EXPECT_EQ(mine[i], expected[i] + step);
        // The report names the registered class, which differs between the two passes. In a given
        // pass one of the counts is 0 and the other 2, one report for each frame.
        EXPECT_EQ(h.log().count(std::string(step) + " of LifecycleStepper on 'b' failed: boom") +
                      h.log().count(std::string(step) + " of LifecycleFixedStepper on 'b' failed: boom"),
                  2);
    }
}

// Every lifecycle call goes through the same guard: whichever step throws, it is reported once
// with its step and object, and the frame goes on for everything else.
TEST(Lifecycle, EveryLifecycleStepThatThrowsIsReportedAndTheFrameGoesOn) {
    for (const char* step :
         {"Awake", "OnEnable", "Start", "Update", "FixedUpdate", "OnTriggerEnter", "OnDisable", "OnDestroy"}) {
        SCOPED_TRACE(step);
        journal.clear();
        test::HarnessOptions options;
        options.frameTime = 0.02f;  // one physics step a frame
        test::Harness h(options);
        // The thrower's trigger overlaps a body from the first physics step on.
        ASSERT_EQ(h.loadSceneText(std::string(R"({"objects": [
            {"name": "Thrower", "components": [{"type": "LifecycleThrower", "throwIn": ")") + step + R"("},
                {"type": "SphereCollider", "isTrigger": true, "radius": 1}]},
            {"name": "Body", "components": [{"type": "Rigidbody", "useGravity": false},
                {"type": "SphereCollider", "radius": 0.5}]},
            {"name": "Witness", "components": [{"type": "LifecycleRecorder", "label": "w"}]}]})"),
                  "");
        // Three frames cover the steps that come by themselves: Awake and OnEnable have run at
        // load, Start, Update, FixedUpdate and the trigger come here.
        h.step(3);
        // Brings on OnDisable, and is called from outside a frame, so a throw there has to be
        // caught as well or it would end the test.
        h.find("Thrower")->setActive(false);
        // The object is still found by name although it is inactive now. Its OnDestroy waits for
        // the end of the frame run next.
        h.scene().destroy(h.find("Thrower"));
        h.step();
        // Update and FixedUpdate come once in each of the first three frames and not in the
        // fourth, when the object is inactive: 3 reports. The other steps happen once in the
        // object's life.
        EXPECT_EQ(h.log().count(std::string(step) + " of LifecycleThrower on 'Thrower' failed: boom"),
                  std::string(step) == "Update" || std::string(step) == "FixedUpdate" ? 3 : 1);
        // The witness updates in all four frames, 3 + 1, whichever step of the thrower failed.
        EXPECT_EQ(count("w:Update"), 4);
        EXPECT_EQ(count("w:OnDestroy"), 0);
    }
}

TEST(Lifecycle, DestroyTakesEffectAtEndOfFrame) {
    journal.clear();
    test::Harness h;
    GameObject* parent = nullptr;
    Recorder* childRecorder = nullptr;
    h.buildScene([&](Scene& s) {
        parent = s.createObject("Parent");
        // The recorder sits on the child while the parent is what gets destroyed, so its calls
        // prove that destruction reaches down the hierarchy.
        childRecorder = s.createObject("Child", parent->transform())->addComponent<Recorder>();
    });
    h.step();
    // The raw pointers must not be used once the frame has ended, so the checks after that go
    // through these references, which can tell that their target is gone.
    Ref<GameObject> parentRef(parent);
    Ref<Recorder> childRef(childRecorder);
    h.scene().destroy(parent);
    EXPECT_TRUE(parentRef);  // still there until the frame ends
    EXPECT_TRUE(childRef);
    h.step();
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    EXPECT_TRUE(childRef.wasDestroyed());
    // The child gets OnDisable as well as OnDestroy, one of each, although neither was asked for
    // on the child itself.
    EXPECT_EQ(count("r:OnDisable"), 1);
    EXPECT_EQ(count("r:OnDestroy"), 1);
    EXPECT_EQ(h.find("Parent"), nullptr);
}

TEST(Lifecycle, SceneReplacementDestroysOldComponents) {
    journal.clear();
    test::Harness h;
    ASSERT_EQ(h.loadSceneText(R"({"objects": [{"name": "A", "components": [{"type": "LifecycleRecorder"}]}]})"), "");
    Ref<Recorder> old(h.get<Recorder>("A"));
    h.step();
    // No step follows: the old scene's components must be gone, with their last calls made, by the
    // time the load returns.
    ASSERT_EQ(h.loadSceneText(R"({"objects": []})", "Other"), "");
    EXPECT_FALSE(old);
    EXPECT_EQ(count("r:OnDisable"), 1);
    EXPECT_EQ(count("r:OnDestroy"), 1);
    EXPECT_EQ(h.scene().name(), "Other");
}

// From the moment its destruction is asked for, no look-up finds a component, by type or by
// its registered class.
TEST(Lifecycle, LookUpsAgreeOnADestroyPendingComponent) {
    test::Harness h;
    GameObject *parent = nullptr, *child = nullptr;
    h.buildScene([&](Scene& s) {
        parent = s.createObject("Parent");
        parent->addComponent<Recorder>();
        child = s.createObject("Child", parent->transform());
    });
    h.step();
    // No frame is run after this, so the component stays in the state between the request and its
    // removal for the rest of the test.
    h.scene().destroy(parent->getComponent<Recorder>());
    const ComponentClass& recorder = ComponentClasses::of<Recorder>();
    // The look-ups run while the array is being filled, so they all see that same state. The names
    // tell which one disagrees.
    struct Case {
        const char* lookUp;
        bool found;
    } cases[] = {
        {"getComponent<T>", parent->getComponent<Recorder>() != nullptr},
        {"getComponent(class)", parent->getComponent(recorder) != nullptr},
        {"getComponents<T>", !parent->getComponents<Recorder>().empty()},
        {"getComponentInParent<T>", child->getComponentInParent<Recorder>() != nullptr},
        {"getComponentInChildren<T>", parent->getComponentInChildren<Recorder>() != nullptr},
        {"findAll<T>", !h.scene().findAll<Recorder>().empty()},
    };
    for (const Case& c : cases) EXPECT_FALSE(c.found) << c.lookUp;
    // What requires one gets a new one, not the one on its way out.
    parent->addComponent<Needy>();
    // One, because the new Recorder is listed and the pending one is not. Had the requirement
    // accepted the pending one, this would be 0.
    EXPECT_EQ(parent->getComponents<Recorder>().size(), 1u);
}

TEST(Lifecycle, AddComponentAddsWhatItRequires) {
    test::Harness h;
    GameObject* o = nullptr;
    h.buildScene([&](Scene& s) { o = s.createObject("A"); });
    o->addComponent<Needy>();
    EXPECT_NE(o->getComponent<Recorder>(), nullptr);
    // A second Needy finds the Recorder already there, so the requirement is met and no second one
    // is added.
    o->addComponent<Needy>();
    EXPECT_EQ(o->getComponents<Recorder>().size(), 1u);
}
