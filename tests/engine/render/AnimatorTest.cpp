/*
 * Plays JSON controllers on small object trees and checks states, poses and error messages after a
 * counted number of frames. Content writes a controller to a temporary directory, and Figure loads
 * a scene that uses it and looks up the animator and the parts it moves. Tests set parameters,
 * step the harness and then read the result, since a parameter changes the state only at the next
 * step. Most expected values are the frame count times 0.05 s, put through the keyframes above the
 * tests.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Transform.h"
#include "engine/render/Animator.h"
#include "tests/support/Harness.h"

using namespace sb;

namespace {
// Idle holds still; Walk swings the leg's x from 0 to 1 and back every 2 s; Jump lifts the body
// to 1 m over half a second, once, then goes back to Idle.
const char* kController = R"({
  "parameters": [ { "name": "isWalking", "type": "bool" }, { "name": "doJump", "type": "trigger" } ],
  "clips": {
    "Idle": { "length": 1, "tracks": [ { "path": "Body", "property": "position", "keys": [[0, [0, 0, 0]]] } ] },
    "Walk": { "length": 2, "tracks": [
      { "path": "Body/Leg", "property": "position", "keys": [[0, [0, 0, 0]], [1, [1, 0, 0]], [2, [0, 0, 0]]] },
      { "path": "Body/Leg", "property": "rotation", "keys": [[0, [0, 0, 0]], [1, [0, 90, 0]], [2, [0, 0, 0]]] } ] },
    "Jump": { "length": 0.5, "loop": false, "tracks": [
      { "path": "Body", "property": "position", "keys": [[0, [0, 0, 0]], [0.5, [0, 1, 0]]] } ] } },
  "states": [ { "name": "Idle", "clip": "Idle" }, { "name": "Walk", "clip": "Walk" }, { "name": "Jump", "clip": "Jump" } ],
  "transitions": [
    { "from": "Idle", "to": "Walk", "when": { "isWalking": true }, "fade": 0 },
    { "from": "Walk", "to": "Idle", "when": { "isWalking": false }, "fade": 0.5 },
    { "from": "*", "to": "Jump", "when": { "doJump": true }, "fade": 0 },
    { "from": "Jump", "to": "Idle", "exitTime": 1, "fade": 0 } ] })";

// The scene always names the same controller file, so a test changes the controller by changing
// what Content writes there. Track paths start below the object holding the Animator: "Body/Leg"
// means Figure/Body/Leg.
const char* kFigure = R"({ "objects": [
  { "name": "Figure", "components": [{ "type": "Animator", "controller": "animations/Figure.json" }],
    "children": [ { "name": "Body", "children": [ { "name": "Leg" } ] } ] } ] })";

// Owns the directory the harness reads from, so it must be created before the harness and outlive
// it.
struct Content {
    test::TempDir dir;
    explicit Content(const std::string& controller) {
        std::filesystem::create_directories(dir.path() / "animations");
        std::ofstream(dir.file("animations/Figure.json")) << controller;
    }
    test::HarnessOptions options() const {
        test::HarnessOptions o;
        o.contentDir = dir.path().string();
        o.frameTime = 0.05f;  // 20 frames a second
        return o;
    }
};

// Member order matters: content is built first because h takes its options from it, and it is
// destroyed last, after the harness has gone. The three pointers refer to objects of the scene in
// h and are valid only as long as that scene is.
struct Figure {
    Content content{kController};
    test::Harness h{content.options()};
    Animator* animator = nullptr;
    Transform* body = nullptr;
    Transform* leg = nullptr;
    Figure() {
        // An empty string means the scene loaded. EXPECT is used because the ASSERT macros return
        // from the function, which a constructor does not allow.
        EXPECT_EQ(h.loadSceneText(kFigure), "");
        animator = h.get<Animator>("Figure");
        body = h.find("Figure/Body")->transform();
        leg = h.find("Figure/Body/Leg")->transform();
    }
};
}  // namespace

TEST(Animator, TriggerFiresItsTransitionOnce) {
    Figure f;
    f.h.step();
    EXPECT_EQ(f.animator->currentState(), "Idle");
    f.animator->setTrigger("doJump");
    // Until a step uses it up, a set trigger reads as true, just like a bool.
    EXPECT_TRUE(f.animator->getBool("doJump"));
    f.h.step();
    EXPECT_EQ(f.animator->currentState(), "Jump");
    EXPECT_FALSE(f.animator->getBool("doJump"));  // used up
    // The step that enters a state also advances it, so 1 + 9 steps of 0.05 s make 0.5 s.
    f.h.step(9);                                  // 0.5 s into the jump: the body is up
    EXPECT_NEAR(f.body->localPosition().y, 1.0f, 1e-4f);
    // Jump does not loop, and its exit time of 1 means one full length, so the next step leaves it
    // without any parameter.
    f.h.step();
    EXPECT_EQ(f.animator->currentState(), "Idle");
    // Two more seconds show that the used trigger does not start a second jump.
    f.h.step(40);
    EXPECT_EQ(f.animator->currentState(), "Idle");
    EXPECT_NEAR(f.body->localPosition().y, 0.0f, 1e-4f);
    // A trigger reset before the animator sees it fires nothing.
    f.animator->setTrigger("doJump");
    f.animator->resetTrigger("doJump");
    f.h.step();
    EXPECT_EQ(f.animator->currentState(), "Idle");
}

TEST(Animator, BoolHoldsItsStateUntilCleared) {
    Figure f;
    f.animator->setBool("isWalking", true);
    // 5 s is two and a half rounds of Walk; looping alone does not end the state.
    f.h.step(100);
    EXPECT_EQ(f.animator->currentState(), "Walk");
    EXPECT_TRUE(f.animator->getBool("isWalking"));
    f.animator->setBool("isWalking", false);
    f.h.step();
    // The new state is reported as soon as the fade begins, although the 0.5 s fade still has
    // frames to run.
    EXPECT_EQ(f.animator->currentState(), "Idle");
}

TEST(Animator, KeyframesInterpolateAndLoop) {
    Figure f;
    f.animator->setBool("isWalking", true);
    f.h.step(10);  // 0.5 s of Walk
    EXPECT_NEAR(f.leg->localPosition().x, 0.5f, 1e-4f);
    // Halfway between the keys at 0 and 90 degrees the leg has turned by 45.
    EXPECT_NEAR(math::angle(f.leg->forward(), Vec3(0, 0, 1)), 45.0f, 0.01f);
    // 10 + 35 frames are 2.25 s; less the 2 s length that leaves 0.25 s, where x is 0.25.
    f.h.step(35);  // 2.25 s: a quarter into the second loop
    EXPECT_NEAR(f.leg->localPosition().x, 0.25f, 1e-4f);
}

// The fade starts from the pose held at the moment of leaving, not from a Walk that keeps playing.
// Idle has no track for the leg, so the leg goes back to where the scene placed it, x = 0.
TEST(Animator, CrossFadeBlendsFromThePoseItLeaves) {
    Figure f;
    f.animator->setBool("isWalking", true);
    f.h.step(20);  // 1 s: the leg at x = 1
    ASSERT_NEAR(f.leg->localPosition().x, 1.0f, 1e-4f);
    f.animator->setBool("isWalking", false);
    f.h.step(5);  // halfway through the 0.5 s fade back to the rest pose
    EXPECT_TRUE(f.animator->isInTransition());
    // Half of 1 and half of 0 give 0.5. Had Walk played on to 1.25 s, its x of 0.75 would have
    // given 0.375.
    EXPECT_NEAR(f.leg->localPosition().x, 0.5f, 1e-4f);
    f.h.step(5);
    EXPECT_FALSE(f.animator->isInTransition());
    EXPECT_NEAR(f.leg->localPosition().x, 0.0f, 1e-4f);
}

TEST(Animator, SwitchedOffLeavesThePoseAndGoesOnWhenSwitchedOn) {
    Figure f;
    f.animator->setBool("isWalking", true);
    f.h.step(10);
    Vec3 pose = f.leg->localPosition();
    f.animator->setEnabled(false);
    f.h.step(10);
    EXPECT_EQ(f.leg->localPosition(), pose);
    // Something else may move the part meanwhile (a ragdoll); the animator leaves it.
    f.leg->setLocalPosition({5, 5, 5});
    f.h.step(3);
    EXPECT_EQ(f.leg->localPosition(), Vec3(5, 5, 5));
    f.animator->setEnabled(true);
    f.h.step();  // on from 0.5 s of Walk, not from the start
    // One step takes the clip from 0.5 s to 0.55 s, so the 10 + 3 frames spent switched off did
    // not count. The pose set from outside is overwritten again.
    EXPECT_NEAR(f.leg->localPosition().x, 0.55f, 1e-4f);
    // An inactive object's animator is off as well.
    f.h.find("Figure")->setActive(false);
    // A value Walk never produces, so any write by the animator would show.
    f.leg->setLocalPosition({7, 0, 0});
    f.h.step(5);
    EXPECT_EQ(f.leg->localPosition(), Vec3(7, 0, 0));
}

TEST(Animator, UnknownParameterIsReportedOnceAndChangesNothing) {
    Figure f;
    f.animator->setBool("isRunning", true);
    f.animator->setBool("isRunning", true);
    f.animator->setTrigger("isWalking");  // a bool, not a trigger
    f.h.step();
    // Two calls with the same unknown name give one message, which keeps a call made every frame
    // from flooding the log.
    EXPECT_EQ(f.h.log().count("no parameter \"isRunning\""), 1);
    EXPECT_EQ(f.h.log().count("\"isWalking\" is a bool"), 1);
    EXPECT_FALSE(f.animator->getBool("isWalking"));
    EXPECT_EQ(f.animator->currentState(), "Idle");
}

// With no controller there is no parameter list to check names against, so setting any name is
// silently ignored, unlike an unknown name on an animator that has one.
TEST(Animator, WithoutControllerItDoesNothing) {
    test::Harness h;
    ASSERT_EQ(h.loadSceneText(R"({ "objects": [{ "name": "A", "components": [{ "type": "Animator" }] }] })"), "");
    auto* a = h.get<Animator>("A");
    a->setBool("isChasing", true);
    a->setTrigger("doRoar");
    h.step(3);
    EXPECT_FALSE(a->getBool("isChasing"));
    EXPECT_EQ(a->currentState(), "");
    EXPECT_EQ(h.log().errorCount(), 0);
}

// Each controller breaks one rule, and loading the scene must fail with a message that leads to
// the spot: the object, component and field in the scene, then the controller file, then the place
// inside it.
TEST(Animator, BadControllerRefusesTheScene) {
    struct Case {
        const char* controller;
        const char* message;
    } cases[] = {
        {R"({ "states": [] })", "states: expected a list of at least one state"},
        {R"({ "states": [{ "name": "A", "clip": "Nope" }] })", "states[0].clip: no clip \"Nope\""},
        {R"({ "states": [{ "name": "A" }], "transitions": [{ "from": "A", "to": "B", "exitTime": 1 }] })",
         "transitions[0].to: no state \"B\""},
        {R"({ "states": [{ "name": "A" }], "transitions": [{ "from": "A", "to": "A", "when": { "go": true } }] })",
         "transitions[0].when: no parameter \"go\""},
        {R"({ "states": [{ "name": "A" }], "transitions": [{ "from": "*", "to": "A" }] })",
         "needs \"when\" conditions or an \"exitTime\""},
        {R"({ "clips": { "C": { "tracks": [{ "path": "Leg", "property": "position", "keys": [[1, [0, 0, 0]], [0.5, [1, 0, 0]]] }] } },
              "states": [{ "name": "A", "clip": "C" }] })",
         "clips.C.tracks[0].keys[1]: key times must start at 0 or later and rise"},
        {R"({ "clips": { "C": { "tracks": [{ "path": "Leg", "property": "colour", "keys": [[0, [0, 0, 0]]] }] } },
              "states": [{ "name": "A", "clip": "C" }] })",
         "clips.C.tracks[0].property"},
        {R"({ "parameters": [{ "name": "p", "type": "float" }], "states": [{ "name": "A" }] })",
         "parameters[0].type: expected \"bool\" or \"trigger\""},
        {R"({ "states": [{ "name": "A", "loop": true }] })", "states[0]: unknown field \"loop\""},
    };
    for (const Case& c : cases) {
        Content content(c.controller);
        test::Harness h(content.options());
        std::string error = h.loadSceneText(kFigure);
        EXPECT_NE(error.find("object 'Figure', component 'Animator', field 'controller'"), std::string::npos) << error;
        EXPECT_NE(error.find("animations/Figure.json"), std::string::npos) << error;
        // Only part of the text is compared, so the wording around it may change without breaking
        // the test.
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(Animator, MissingPartIsReportedAndTheRestPlays) {
    Content content(R"({ "clips": { "Wave": { "length": 1, "tracks": [
        { "path": "Arm", "property": "position", "keys": [[0, [0, 0, 0]], [1, [1, 0, 0]]] },
        { "path": "Body", "property": "scale", "keys": [[0, [1, 1, 1]], [1, [3, 3, 3]]] } ] } },
      "states": [{ "name": "Wave", "clip": "Wave" }] })");
    test::Harness h(content.options());
    ASSERT_EQ(h.loadSceneText(kFigure), "");
    // 0.5 s is halfway between scale 1 and 3, so 2 is expected below. Ten frames also show that
    // the missing part is reported once and not every frame.
    h.step(10);
    EXPECT_EQ(h.log().count("animates \"Arm\", which is not below it"), 1);
    EXPECT_NEAR(h.find("Figure/Body")->transform()->localScale().x, 2.0f, 1e-4f);
}

// Uses the harness's default content directory, so this exercises the Creature.json found there
// instead of a controller written by the test. Changing its state names, parameters or timing can
// break the expectations here.
TEST(Animator, CreatureMovesFollowTheCreaturesParameters) {
    test::HarnessOptions o;
    o.frameTime = 0.05f;
    test::Harness h(o);
    ASSERT_EQ(h.loadSceneText(R"({ "objects": [
        { "name": "Creature", "components": [{ "type": "Animator", "controller": "animations/Creature.json" }],
          "children": [ { "name": "Body" }, { "name": "Head" }, { "name": "ArmL" }, { "name": "ArmR" },
                        { "name": "LegL" }, { "name": "LegR" } ] } ] })"),
              "");
    auto* a = h.get<Animator>("Creature");
    // Sets all three bools together, so that switching one on also clears the one before it.
    auto set = [&](bool idle, bool patrolling, bool chasing) {
        a->setBool("isIdle", idle);
        a->setBool("isPatrolling", patrolling);
        a->setBool("isChasing", chasing);
    };
    h.step();
    // No parameter has been set yet, so this is the state the creature starts in.
    EXPECT_EQ(a->currentState(), "Walk");
    set(false, false, true);
    h.step();
    EXPECT_EQ(a->currentState(), "Run");
    a->setTrigger("doRoar");
    h.step();
    EXPECT_EQ(a->currentState(), "Roar");
    h.step(20);
    // 21 frames are 1.05 s, about half the roar; isChasing is still true but does not cut it
    // short.
    EXPECT_EQ(a->currentState(), "Roar");
    h.step(25);  // the roar (2 s) is over and the chase is on
    EXPECT_EQ(a->currentState(), "Run");
    set(true, false, false);
    h.step();
    EXPECT_EQ(a->currentState(), "Idle");
    set(false, true, false);
    h.step();
    EXPECT_EQ(a->currentState(), "Walk");
    a->setTrigger("doAttack");
    h.step(100);
    // 5 s later isPatrolling is still true, yet it does not pull the creature out of Attack.
    EXPECT_EQ(a->currentState(), "Attack");  // the lunge holds its last pose
    EXPECT_EQ(h.log().errorCount(), 0);
}
