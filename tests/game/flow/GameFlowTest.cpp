/*
 * Plays the FlowTest level frame by frame and checks how a run ends, pauses and moves to another
 * scene. Flow owns a harness with the level loaded and one frame played, so a test starts with its
 * scripts running. Death goes through Die and then TriggerGameOver, after which the sequence lives
 * on in later frames until the panel shows. Time scale, pointer state and
 * PauseController::isPaused are reached statically and not through a scene, so the tests also
 * check what a scene change leaves in them.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "engine/data/TypeRegistry.h"
#include "engine/input/SdlInput.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelExit.h"
#include "game/flow/PauseController.h"
#include "game/flow/SceneLoader.h"
#include "game/player/BreathController.h"
#include "game/player/PlayerMovement.h"
#include "tests/support/Harness.h"
#include "tests/support/Registry.h"

using namespace sb;
using namespace game;

namespace {
constexpr float kFrame = 1.0f / 60.0f;

// Kills the player from its own per-frame step, as the creature does.
class ScriptedKiller : public Script {
public:
    int atFrame = 30;
    void Update() override {
        // Counts down and fires only on reaching zero: with 30 that is the 30th Update. Later
        // frames go negative, so it kills once.
        if (--atFrame != 0) return;
        if (GameObject* player = scene()->findWithTag("Player")) player->getComponent<PlayerMovement>()->Die();
        if (GameManager::Instance) GameManager::Instance->TriggerGameOver(Ref<Transform>(transform()));
    }
};
ComponentType<ScriptedKiller> scriptedKillerType("TestScriptedKiller");

// Adds scripts to its object when it is switched off.
class AddsScriptsWhenSwitchedOff : public Script {
public:
    void OnDisable() override {
        // Starting at -1, the countdown moves away from zero, so these scripts never kill and only
        // their enabled state matters.
        for (int i = 0; i < 8; ++i) gameObject()->addComponent<ScriptedKiller>()->atFrame = -1;
    }
};
ComponentType<AddsScriptsWhenSwitchedOff> addsScriptsType("TestAddsScriptsWhenSwitchedOff");

struct Flow {
    // The options are built by a lambda called on the spot because the harness takes them at
    // construction.
    test::Harness h{[] {
        test::HarnessOptions o;
        o.contentDir = STILLBREATH_TEST_DATA;
        o.frameTime = kFrame;
        return o;
    }()};
    Flow() {
        h.loadScene("FlowTest");
        // One frame lets the level's scripts start; the pause controller's start, for one, resumes
        // the game.
        h.step();
    }
    // Looked up on each call, so after a reload it returns the new scene's manager and not a stale
    // pointer.
    GameManager* manager() { return h.get<GameManager>("Game"); }
    GameObject* panel(const char* name) { return h.find(std::string("Canvas/") + name); }
    Ref<Transform> killer() { return Ref<Transform>(h.find("Killer")->transform()); }
    void kill() {
        // Same order as in ScriptedKiller: the player dies first, then the game-over sequence
        // begins.
        h.get<PlayerMovement>("Player")->Die();
        manager()->TriggerGameOver(killer());
    }
    // Frames after the call until the panel shows. The first pass runs in the call; frame k
    // resumes the sequence with k passes' worth of time summed and ends it once that reaches 4 s.
    static int framesUntilGameOver() {
        // Adds up frame times in float, not 4 / kFrame, so that rounding builds up as in a running
        // timer. The exact quotient is 240, but a sum falling just short of 4 would need one more
        // frame.
        float timer = kFrame;
        int k = 1;
        while (timer < 4.0f) {
            timer += kFrame;
            ++k;
        }
        return k;
    }
};
}  // namespace

TEST(DeathSequence, FreezesThePlayerAndLaunchesTheCameraInsideTheCall) {
    Flow f;
    GameObject* player = f.h.find("Player");
    GameObject* camera = f.h.find("Player/Camera");
    // With yaw and pitch both off the world axes, a push along a fixed world direction could not
    // pass for one along the camera's view.
    player->transform()->rotate(Vec3(0, 30, 0));  // a player facing some way of its own
    camera->transform()->setLocalRotation(math::euler(Vec3(-20, 0, 0)));  // looking up a little
    // Taken before the kill, since the call detaches the camera and the frames after it move it.
    Vec3 cameraBefore = camera->transform()->position();
    Vec3 playerBefore = player->transform()->position();
    Vec3 forwardBefore = camera->transform()->forward();
    f.kill();
    EXPECT_FALSE(player->getComponent<PlayerMovement>()->enabled());
    EXPECT_FALSE(player->getComponent<BreathController>()->enabled());
    EXPECT_TRUE(f.manager()->enabled());
    // With the collider off, a body still under gravity would fall through the floor; being
    // kinematic holds it in place, which the position check after 90 frames relies on.
    EXPECT_FALSE(player->getComponent<Collider>()->enabled());
    EXPECT_TRUE(player->getComponent<Rigidbody>()->isKinematic());
    EXPECT_EQ(camera->transform()->parent(), nullptr);
    // Detaching must keep the world position. A local offset carried over unchanged would make the
    // view jump toward the origin.
    EXPECT_NEAR(math::distance(camera->transform()->position(), cameraBefore), 0, 1e-5);
    auto* sphere = camera->getComponent<SphereCollider>();
    ASSERT_NE(sphere, nullptr);
    EXPECT_FLOAT_EQ(sphere->radius(), 0.2f);
    auto* body = camera->getComponent<Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_FLOAT_EQ(body->mass(), 5);
    EXPECT_FLOAT_EQ(body->linearDamping(), 2);
    EXPECT_FLOAT_EQ(body->angularDamping(), 5);
    EXPECT_TRUE(body->useGravity());
    EXPECT_FALSE(body->isKinematic());
    // Pushed backward and up from the player's view: (up × 0.5 − forward × 2) on 5 kg.
    Vec3 expected = (Vec3(0, 0.5f, 0) - forwardBefore * 2.0f) / 5.0f;
    // An impulse changes velocity by impulse / mass. For a level view along +z this would be (0,
    // 0.5, -2) / 5 = (0, 0.1, -0.4).
    EXPECT_NEAR(math::distance(body->velocity(), expected), 0, 1e-4f);
    // The spin: a torque impulse of 0.5 about a random axis. The same impulse given to the same
    // body by hand (its inertia is the same about every axis) gives the same turning speed.
    float spin = math::length(body->angularVelocity());
    Vec3 spinAxis = body->angularVelocity() / spin;
    // An impulse adds to the turning speed already there, so the spin is cleared before the
    // comparison and put back afterwards for the frames that follow.
    body->setAngularVelocity(Vec3(0));
    body->addTorqueImpulse(Vec3(0, 0, 0.5f));
    EXPECT_NEAR(spin, math::length(body->angularVelocity()), 1e-3f);
    body->setAngularVelocity(spinAxis * spin);

    Vec3 toKiller = math::normalized(f.h.find("Killer")->transform()->position() - camera->transform()->position());
    float angleBefore = math::angle(camera->transform()->forward(), toKiller);
    // 90 frames are 1.5 s: long enough to fall and turn, and well short of the 4 s at which the
    // panel shows.
    f.h.step(90);
    // The body stood where it was; the camera fell and turned toward the killer.
    EXPECT_NEAR(math::distance(player->transform()->position(), playerBefore), 0, 1e-4);
    EXPECT_LT(camera->transform()->position().y, cameraBefore.y);
    toKiller = math::normalized(f.h.find("Killer")->transform()->position() - camera->transform()->position());
    // Must be both better than at the start and within 10 degrees: a camera that began 6 degrees
    // off has to end below 6, one that began 50 off below 10.
    EXPECT_LT(math::angle(camera->transform()->forward(), toKiller), std::min(angleBefore, 10.0f));
    EXPECT_FALSE(f.panel("GameOver")->activeSelf());
}

// The sequence switches off the scripts the player had when it began: one whose OnDisable adds
// scripts to the player leaves those on.
TEST(DeathSequence, SwitchesOffThePlayersScriptsOnAFixedList) {
    Flow f;
    f.h.find("Player")->addComponent<AddsScriptsWhenSwitchedOff>();
    f.h.step();
    f.kill();
    auto added = f.h.find("Player")->getComponents<ScriptedKiller>();
    // Eight means OnDisable ran exactly once; a second switch-off would have added eight more.
    ASSERT_EQ(added.size(), 8u);
    for (ScriptedKiller* k : added) EXPECT_TRUE(k->enabled());
    EXPECT_FALSE(f.h.get<AddsScriptsWhenSwitchedOff>("Player")->enabled());
    EXPECT_FALSE(f.h.get<PlayerMovement>("Player")->enabled());
}

TEST(DeathSequence, ShowsTheGameOverScreenAfterFourSecondsOfUnpausedTime) {
    struct Case {
        int pauseAt;      // frames after the kill; -1: no pause
        int pauseFrames;
        bool destroyKiller;
    };
    // An undisturbed run, a pause of 100 frames that must delay the screen by exactly 100, and a
    // killer destroyed half a second in, which must neither stop nor shift the sequence.
    for (Case c : {Case{-1, 0, false}, Case{60, 100, false}, Case{-1, 0, true}}) {
        Flow f;
        f.kill();
        int expected = Flow::framesUntilGameOver() + c.pauseFrames;
        int frames = 0;
        // The cap turns a screen that never shows into a failed frame count instead of an endless
        // loop.
        while (!f.panel("GameOver")->activeSelf() && frames < 1000) {
            if (frames == c.pauseAt) f.h.get<PauseController>("Game")->PauseGame();
            // Pausing before step 60 and resuming before step 160 leaves exactly 100 steps at time
            // scale zero.
            if (c.pauseAt >= 0 && frames == c.pauseAt + c.pauseFrames) f.h.get<PauseController>("Game")->ResumeGame();
            if (c.destroyKiller && frames == 30) f.h.scene().destroy(f.h.find("Killer"));
            f.h.step();
            ++frames;
        }
        EXPECT_EQ(frames, expected) << "pause at " << c.pauseAt << ", killer destroyed " << c.destroyKiller;
        EXPECT_EQ(Time::timeScale(), 0);
        EXPECT_FALSE(Input::pointerLocked());
        EXPECT_TRUE(Input::pointerVisible());
    }
}

TEST(DeathSequence, WithoutAMainCameraTheScreenShowsAtOnce) {
    Flow f;
    // With its only camera component off, the sequence has nothing to launch and goes straight to
    // the screen.
    f.h.find("Player/Camera")->getComponent<Camera>()->setEnabled(false);
    f.kill();
    EXPECT_TRUE(f.panel("GameOver")->activeSelf());
    EXPECT_EQ(Time::timeScale(), 0);
    // The freeze is skipped on this path too: breath, collider and body stay as they were.
    EXPECT_TRUE(f.h.get<BreathController>("Player")->enabled());
    EXPECT_TRUE(f.h.get<Collider>("Player")->enabled());
    EXPECT_FALSE(f.h.get<Rigidbody>("Player")->isKinematic());
}

TEST(DeathSequence, OnlyTheFirstCallActsAndAManagerOnThePlayerStaysOn) {
    Flow f;
    auto* own = f.h.find("Player")->addComponent<GameManager>();
    ASSERT_EQ(GameManager::Instance.get(), own);  // the last one created wins
    // A manager added from code has no panel wired by the scene file, so it is given the level's.
    own->gameOverPanel = Ref<GameObject>(f.panel("GameOver"));
    own->TriggerGameOver(f.killer());
    // The manager is itself one of the player's scripts here, so the switch-off has to leave it
    // out.
    EXPECT_TRUE(own->enabled());
    EXPECT_FALSE(f.h.get<PlayerMovement>("Player")->enabled());
    // Found by its bare name only because the first call moved it out from under the player.
    GameObject* camera = f.h.find("Camera");  // detached to the root
    ASSERT_NE(camera, nullptr);
    own->TriggerGameOver(f.killer());
    // A second run would show up as another body on the camera or another routine in the scene.
    EXPECT_EQ(camera->getComponents<Rigidbody>().size(), 1u);
    EXPECT_EQ(f.h.scene().routines().count(), 1u);
}

TEST(DeathSequence, KeepsACameraColliderAndReconfiguresItsBody) {
    Flow f;
    GameObject* camera = f.h.find("Player/Camera");
    camera->addComponent<SphereCollider>()->setRadius(0.5f);
    auto* body = camera->addComponent<Rigidbody>();
    // Kinematic and mass 1 are the opposite of what is expected below, so the checks pass only if
    // the sequence sets both on the existing body.
    body->setKinematic(true);
    body->setMass(1);
    f.kill();
    ASSERT_EQ(camera->getComponents<SphereCollider>().size(), 1u);
    EXPECT_FLOAT_EQ(camera->getComponent<SphereCollider>()->radius(), 0.5f);
    ASSERT_EQ(camera->getComponents<Rigidbody>().size(), 1u);
    EXPECT_FLOAT_EQ(body->mass(), 5);
    EXPECT_FALSE(body->isKinematic());
}

TEST(GameOverScreen, RestartReloadsTheLevelAtFullSpeed) {
    Flow f;
    f.h.find("Killer")->addComponent<ScriptedKiller>();
    // The script was added after the level's first frame, so its 30th Update falls in the last of
    // these steps.
    f.h.step(30);
    EXPECT_TRUE(f.h.get<PlayerMovement>("Player")->isDead);
    EXPECT_FALSE(f.h.get<PlayerMovement>("Player")->enabled());
    // 300 frames are 5 s, a margin of one second over the sequence's 4.
    EXPECT_TRUE(f.h.stepUntil([&] { return f.panel("GameOver")->activeSelf(); }, 300));
    // This reference turns false once its manager is destroyed, which tells a real reload from a
    // level merely reset in place.
    Ref<GameManager> old(f.manager());
    f.h.play("0 click Canvas/GameOver/Restart");
    f.h.step();
    EXPECT_FALSE(old);
    EXPECT_EQ(f.h.scene().name(), "FlowTest");
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_EQ(test::fieldValue(f.manager(), "isGameOver"), false);
    EXPECT_FALSE(f.panel("GameOver")->activeSelf());

    f.manager()->LoadMainMenu();
    EXPECT_EQ(Time::timeScale(), 1);
    f.h.step();
    EXPECT_EQ(f.h.scene().name(), "Plain");
}

TEST(Pause, EscapeOrThePadsStartOverTheGameOverScreen) {
    Flow f;
    f.kill();
    f.h.stepUntil([&] { return f.panel("GameOver")->activeSelf(); });
    // Three presses a tenth of a second apart: pause, resume, pause. The later ones arrive
    // although time scale is zero, so input does not wait for game time.
    f.h.play("0 key Escape press\n0.1 pad button 7 press\n0.2 key Escape press");
    f.h.step();
    EXPECT_TRUE(PauseController::isPaused);
    EXPECT_TRUE(f.panel("Pause")->activeSelf());
    EXPECT_TRUE(f.panel("GameOver")->activeSelf());
    EXPECT_EQ(Time::timeScale(), 0);
    f.h.run(0.1);
    EXPECT_FALSE(PauseController::isPaused);
    EXPECT_FALSE(f.panel("Pause")->activeSelf());
    EXPECT_TRUE(f.panel("GameOver")->activeSelf());
    // Resuming sets running time and a locked pointer outright; it does not return to the frozen
    // state that the game-over screen had set.
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_TRUE(Input::pointerLocked());
    EXPECT_FALSE(Input::pointerVisible());
    f.h.run(0.1);
    EXPECT_TRUE(PauseController::isPaused);
    EXPECT_FALSE(Input::pointerLocked());
    EXPECT_TRUE(Input::pointerVisible());
}

TEST(Pause, HoldingEscapeTogglesOnce) {
    Flow f;
    f.h.play("0 key Escape down");
    for (int frame = 1; frame <= 10; ++frame) {
        f.h.step();
        // Only the press edge counts. Toggling on the held state would show the game running again
        // on frame 2.
        EXPECT_TRUE(PauseController::isPaused) << "frame " << frame << " of the key held";
    }
    EXPECT_TRUE(f.panel("Pause")->activeSelf());
    EXPECT_EQ(Time::timeScale(), 0);
}

TEST(Pause, LevelStartResumesAndTwoControllersUndoEachOther) {
    Flow f;
    // A level always starts running, whatever the scene before left.
    EXPECT_FALSE(PauseController::isPaused);
    EXPECT_FALSE(f.panel("Pause")->activeSelf());
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_TRUE(Input::pointerLocked());
    f.h.get<PauseController>("Game")->PauseGame();
    f.h.get<PauseController>("Game")->LoadMenu();
    // Checked before the next step: the call itself clears the pause, which as a static flag would
    // otherwise outlive the scene.
    EXPECT_FALSE(PauseController::isPaused);
    EXPECT_EQ(Time::timeScale(), 1);
    f.h.step();
    EXPECT_EQ(f.h.scene().name(), "Plain");

    Flow g;
    g.h.find("Game")->addComponent<PauseController>();
    g.h.step();  // the second controller starts: it resumes too
    // Both controllers see the same press and flip the one shared flag: false to true, then back
    // to false.
    g.h.play("0 key Escape press");
    g.h.step();
    EXPECT_FALSE(PauseController::isPaused);
    EXPECT_EQ(Time::timeScale(), 1);
}

TEST(Pause, LeavingTheGamePausesTheLevelAndNotTheMenu) {
    auto sendWindowEvent = [](Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        // SDL_PushEvent returns 1 only when the event was queued; 0 means a filter dropped it.
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    };
    Flow f;
    ASSERT_TRUE(f.h.engine().system<SdlInput>()->open());
    // Drops what opening the window may have queued, so that only the events sent below reach the
    // game.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    sendWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    f.h.step();
    EXPECT_TRUE(PauseController::isPaused);
    EXPECT_TRUE(f.panel("Pause")->activeSelf());
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_FALSE(Input::pointerLocked());
    // Back in the game, the player finds the pause menu; Escape resumes.
    sendWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    // Ten frames show that regaining focus does not resume by itself.
    f.h.step(10);
    EXPECT_TRUE(PauseController::isPaused);
    EXPECT_TRUE(f.panel("Pause")->activeSelf());
    f.h.play("0 key Escape press");
    f.h.step();
    EXPECT_FALSE(PauseController::isPaused);
    EXPECT_EQ(Time::timeScale(), 1);
    // Leaving while paused leaves it paused.
    f.h.get<PauseController>("Game")->PauseGame();
    sendWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    f.h.step();
    // Losing the window must set the pause and not toggle it, or a paused game would start running
    // here.
    EXPECT_TRUE(PauseController::isPaused);
    sendWindowEvent(SDL_WINDOWEVENT_RESTORED);
    f.h.step();

    // The menu has no pause controller: nothing pauses, its time only stands still while away.
    f.h.get<PauseController>("Game")->LoadMenu();
    f.h.step();
    ASSERT_EQ(f.h.scene().name(), "Plain");
    sendWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    f.h.step();
    double time = Time::time();
    f.h.step(5);
    // Exact equality: the clock gains nothing while away, although the time scale stays 1.
    EXPECT_EQ(Time::time(), time);
    EXPECT_FALSE(PauseController::isPaused);
    EXPECT_EQ(Time::timeScale(), 1);
    sendWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    f.h.step();
    EXPECT_GT(Time::time(), time);
}

TEST(SceneLoader, AnEmptyNameLogsAndLoadsNothing) {
    Flow f;
    f.h.get<SceneLoader>("Loader")->LoadTargetScene();
    EXPECT_TRUE(f.h.log().contains(
        "O 'Scene Name' (Nome da Cena) está vazio no script SceneLoader! Não sei qual cena carregar."));
    EXPECT_FALSE(f.h.engine().sceneLoadPending());
    // Zero shows two things: the load goes through with time stopped, and the loader does not
    // reset the scale.
    Time::setTimeScale(0);
    f.h.get<SceneLoader>("Loader")->sceneName = "Plain";
    f.h.get<SceneLoader>("Loader")->LoadTargetScene();
    f.h.step();
    EXPECT_EQ(f.h.scene().name(), "Plain");
    EXPECT_EQ(Time::timeScale(), 0);  // the plain loader leaves time alone
}

TEST(LevelExit, OnlyAColliderWhoseOwnObjectIsThePlayerLoadsTheNextLevel) {
    struct Case {
        const char* name;
        const char* tag;        // of the object carrying the collider
        const char* parentTag;  // of the mover it rides on; null: the collider is on the mover
        bool loads;
    };
    // Only the tag on the collider's own object decides: a tagged rider on an untagged mover
    // loads, an untagged child of a player does not.
    for (Case c : {Case{"crate", "Untagged", nullptr, false}, Case{"rider", "Player", "Untagged", true},
                   Case{"untagged child", "Untagged", "Untagged", false},
                   Case{"untagged child of a player", "Untagged", "Player", false}}) {
        Flow f;
        GameObject* mover = f.h.scene().createObject("Mover");
        mover->transform()->setPosition(Vec3(0, 1, 5));
        GameObject* holder = c.parentTag ? f.h.scene().createObject("Rider", mover->transform()) : mover;
        if (c.parentTag) mover->setTag(c.parentTag);
        holder->setTag(c.tag);
        holder->addComponent<BoxCollider>()->setSize(Vec3(0.5f));
        auto* body = holder->addComponent<Rigidbody>();
        body->setKinematic(true);
        // Half speed makes the scale tell as well: loading puts it back to 1, every other case
        // keeps 0.5.
        Time::setTimeScale(0.5f);
        f.h.step(2);
        mover->transform()->setPosition(Vec3(0, 1, 10));
        // Six frames at half speed give 0.05 s of game time for the overlap to be noticed.
        f.h.step(6);
        EXPECT_EQ(f.h.scene().name() == "Plain", c.loads) << c.name;
        EXPECT_EQ(Time::timeScale(), c.loads ? 1.0f : 0.5f) << c.name;
    }
    Flow walk;
    walk.h.play("0 key W down");
    // Finally the real player walks from the start to the exit, with 400 frames (about 6.7 s) to
    // get there.
    EXPECT_TRUE(walk.h.stepUntil([&] { return walk.h.scene().name() == "Plain"; }, 400));
}
