// The locker: the player taken in and out with its movement, collider and body, creatures nearby
// sent to wait at the exit and the one waiting there killing the player who comes out, and what
// missing markers, leaves, sounds or player parts change.
#include <functional>

#include "tests/game/furniture/FurnitureRoom.h"

namespace furniture_test {
namespace {

using State = game::SmartEnemyAI::State;

const Vec3 kSpot(0, 0, 3), kInside(0, 1, 3.05f), kExit(0, 1, 1.8f);

struct HidingRoom : Room {
    using Room::Room;
    game::PlayerMovement* movement() { return player()->getComponent<game::PlayerMovement>(); }
    Collider* capsule() { return player()->getComponent<Collider>(); }
    Rigidbody* body() { return player()->getComponent<Rigidbody>(); }
    Vec3 where() { return player()->transform()->position(); }
    bool inside() { return flag(locker(), "isPlayerInside"); }
    bool moving() { return flag(locker(), "isAnimating"); }
    // Whether the player can be perceived and walk: movement, collider and body all say so.
    bool free() {
        bool on = movement()->enabled();
        EXPECT_EQ(capsule()->enabled(), on);
        EXPECT_EQ(body()->isKinematic(), !on);
        return on;
    }
    // Uses the locker and steps through the whole sequence (both door moves).
    void use() {
        locker()->Interact();
        h.step(2 * kMoveFrames);
    }
    void place(int hunter, Vec3 at, State state) {
        h.find("Hunter" + std::to_string(hunter))->transform()->setPosition(at);
        this->hunter(hunter)->currentState = state;
    }
};

// A player standing level and facing the way the marker faces, whatever the marker's tilt.
void expectFacing(HidingRoom& r, const Transform* marker) {
    Vec3 facing = marker->forward();
    facing.y = 0;
    EXPECT_LT(math::angle(r.player()->transform()->forward(), facing), 0.01f);
    EXPECT_LT(math::angle(r.player()->transform()->up(), Vec3(0, 1, 0)), 0.01f);
}

std::vector<std::string> lockerSounds(HidingRoom& r) { return r.started(r.h.get<AudioSource>("Locker")); }

TEST(HidingSpot, TakesThePlayerInAndOutThroughTheInteractKey) {
    HidingRoom r;
    r.at("Locker/Inside")->setLocalRotation(math::euler(10, 30, 5));  // tilted: only its yaw counts
    r.h.play("0 mouse 0 120");  // looking down a little
    r.h.step(3);
    const Quat pitch = r.at("Player/Camera")->localRotation();
    ASSERT_GT(angleBetween(pitch, Quat(1, 0, 0, 0)), 5.0f);
    ASSERT_TRUE(r.h.find("Prompt")->activeSelf()) << "the leaves are in reach";

    // In: the leaves open while the player can still walk; then the player is taken in, frozen
    // and out of sight, and the leaves close.
    r.h.play("0 key E press");
    ASSERT_TRUE(r.h.stepUntil([&] { return r.moving(); }, 3));
    EXPECT_EQ(lockerSounds(r), std::vector<std::string>{"audio/door_open.wav"});
    for (int frame = 1; frame < kMoveFrames; ++frame) {
        r.h.step();
        ASSERT_TRUE(r.free()) << "frame " << frame;
        ASSERT_LT(math::distance(r.where(), Vec3(0, 1, 0)), 0.01f) << "frame " << frame;
    }
    r.h.step();
    EXPECT_FALSE(r.free());
    EXPECT_LT(math::distance(r.where(), kInside), 1e-4f);
    expectFacing(r, r.at("Locker/Inside"));
    EXPECT_EQ(lockerSounds(r), std::vector<std::string>{"audio/door_close.wav"});
    EXPECT_FALSE(r.inside());
    r.h.step(kMoveFrames - 1);
    EXPECT_FALSE(r.inside()) << "until the leaves are shut";
    r.h.step();
    EXPECT_TRUE(r.inside());
    EXPECT_FALSE(r.moving());
    r.h.step(30);
    EXPECT_LT(math::distance(r.where(), kInside), 1e-4f) << "it stays put";
    EXPECT_LT(angleBetween(r.at("Player/Camera")->localRotation(), pitch), 1e-3f) << "the camera keeps its pitch";

    // Out, by the same key from inside: once the leaves stand open the player is at the exit
    // and can be perceived and walk while they close.
    ASSERT_TRUE(r.h.find("Prompt")->activeSelf()) << "the leaves are in reach from inside";
    r.h.play("0 key E press");
    ASSERT_TRUE(r.h.stepUntil([&] { return r.moving(); }, 3));
    r.h.step(kMoveFrames - 1);
    EXPECT_FALSE(r.free());
    EXPECT_TRUE(r.inside());
    r.h.step();
    EXPECT_TRUE(r.free());
    EXPECT_FALSE(r.inside());
    EXPECT_TRUE(r.moving());
    EXPECT_LT(math::distance(r.where(), kExit), 1e-4f);
    expectFacing(r, r.at("Locker/Exit"));
    EXPECT_LT(angleBetween(r.at("Player/Camera")->localRotation(), pitch), 1e-3f);
    r.h.step(kMoveFrames);
    EXPECT_FALSE(r.moving());
    EXPECT_NEAR(r.where().y, 1, 0.02f) << "standing on the floor";
}

// Every creature that is hunting closer than 20 m to the spot's own origin is sent to wait at the
// exit, once the player is inside; any other is left alone.
TEST(HidingSpot, SendsHuntingCreaturesCloserThanTwentyMetresToWaitAtTheExit) {
    struct Case {
        const char* label;
        State state;
        Vec3 offset;  // from the spot's origin
        bool camps;
    } cases[] = {
        {"searching 19.9 m away", State::Searching, {19.9f, 0, 0}, true},
        {"searching exactly 20 m away", State::Searching, {20, 0, 0}, false},
        {"height counts: 19.9 m along, 2 m up", State::Searching, {19.9f, 2, 0}, false},
        {"from the spot, not the exit: 19.95 m behind it, 21 m from the exit", State::Searching, {0, 0, 19.95f}, true},
        {"from the spot, not the exit: 20.5 m in front, 19.4 m from the exit", State::Searching, {0, 0, -20.5f}, false},
        {"chasing", State::Chasing, {0, 1, -6}, true},
        {"roaring", State::Roaring, {5, 1, 0}, true},
        {"patrolling next to it", State::Patrolling, {1.5f, 1, 0}, false},
        {"attacking", State::Attacking, {2, 1, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        HidingRoom r;
        r.h.step();
        r.place(1, kSpot + c.offset, c.state);
        r.locker()->Interact();
        r.h.step(kMoveFrames - 1);
        EXPECT_EQ(r.hunter(1)->currentState, c.state) << "not before the player is inside";
        r.h.step();
        EXPECT_EQ(r.hunter(1)->currentState, c.camps ? State::Camping : c.state);
        EXPECT_EQ(state(r.hunter(1), "campingTarget"), c.camps ? Json("Locker/Exit") : Json(nullptr));
        EXPECT_EQ(r.hunter(2)->currentState, State::Patrolling) << "the far one";
    }
    // One already waiting at another spot stays there.
    HidingRoom r;
    r.h.step();
    r.place(1, kSpot + Vec3(3, 1, 0), State::Chasing);
    r.hunter(1)->StartCamping(Ref<Transform>(r.at("Cabinet")));
    r.use();
    EXPECT_EQ(state(r.hunter(1), "campingTarget"), "Cabinet");
}

TEST(HidingSpot, ComingOutNearTheCreatureWaitingThereIsDeath) {
    for (State hunting : {State::Searching, State::Patrolling}) {
        const bool waits = hunting == State::Searching;
        SCOPED_TRACE(waits ? "it was searching, and waits" : "it was patrolling, and never came");
        HidingRoom r;
        r.h.step();
        r.place(1, Vec3(0, 1, -6), hunting);  // 8 m from the exit, in plain sight of it
        r.use();
        r.h.step(60);
        EXPECT_FALSE(r.movement()->isDead) << "safe inside";
        r.locker()->Interact();
        r.h.step(kMoveFrames);
        ASSERT_TRUE(r.free());
        EXPECT_FALSE(r.movement()->isDead);
        r.h.step();
        EXPECT_TRUE(r.moving()) << "the leaves are closing";
        EXPECT_EQ(r.movement()->isDead, waits);
        EXPECT_EQ(r.hunter(1)->currentState, waits ? State::Attacking : State::Patrolling);
    }
}

TEST(HidingSpot, APlayerWhoWalksOffWhileTheLeavesOpenIsTakenInAllTheSame) {
    HidingRoom r;
    r.h.step();
    r.locker()->Interact();
    r.h.step(10);
    r.player()->transform()->setPosition({6, 1, -4});
    r.body()->setVelocity({3, 0, 0});
    r.h.step(kMoveFrames - 10);
    EXPECT_LT(math::distance(r.where(), kInside), 1e-4f);
    EXPECT_FALSE(r.free());
}

// Nothing is logged; a missing reference skips its own step and the rest goes on.
TEST(HidingSpot, MissingMarkersLeavesSoundsOrPlayerPartsSkipTheirOwnStep) {
    auto none = [](const char* field) { return Engine::FieldOverride{"Locker", "HidingSpot", field, nullptr}; };
    struct Case {
        const char* label;
        std::vector<Engine::FieldOverride> overrides;
        std::function<void(HidingRoom&)> check;
    } cases[] = {
        {"no inside marker: frozen where it stands", {none("insidePosition")},
         [](HidingRoom& r) {
             r.use();
             EXPECT_TRUE(r.inside());
             EXPECT_FALSE(r.free());
             EXPECT_LT(math::distance(r.where(), Vec3(0, 1, 0)), 0.01f);
         }},
        {"no exit marker: no creature waits, and the player comes out where it is", {none("exitPosition")},
         [](HidingRoom& r) {
             r.place(1, kSpot + Vec3(5, 1, 0), State::Searching);
             r.use();
             EXPECT_EQ(r.hunter(1)->currentState, State::Searching);
             r.locker()->Interact();
             r.h.step(kMoveFrames);
             EXPECT_TRUE(r.free());
             EXPECT_FALSE(r.inside());
             EXPECT_LT(math::distance(r.where(), kInside), 1e-4f);
         }},
        {"no leaves: each move only waits its time", {none("leftDoor"), none("rightDoor")},
         [](HidingRoom& r) {
             r.locker()->Interact();
             r.h.step(kMoveFrames);
             EXPECT_LT(math::distance(r.where(), kInside), 1e-4f);
             r.h.step(kMoveFrames);
             EXPECT_TRUE(r.inside());
         }},
        {"no sounds: silent", {none("openSound"), none("closeSound")},
         [](HidingRoom& r) {
             r.locker()->Interact();
             for (int frame = 0; frame < 4 * kMoveFrames; ++frame) {
                 if (frame == 2 * kMoveFrames) r.locker()->Interact();
                 ASSERT_TRUE(lockerSounds(r).empty()) << "frame " << frame;
                 r.h.step();
             }
             EXPECT_FALSE(r.inside());
         }},
        {"no player with the tag: the leaves still move and the spot counts as taken",
         {{"Locker", "HidingSpot", "playerTag", "Enemy"}},
         [](HidingRoom& r) {
             r.use();
             EXPECT_TRUE(r.inside());
             EXPECT_TRUE(r.free());
             EXPECT_LT(math::distance(r.where(), Vec3(0, 1, 0)), 0.01f);
             r.use();
             EXPECT_FALSE(r.inside());
         }},
        {"a player without a rigid body: the rest still happens", {},
         [](HidingRoom& r) {
             r.h.scene().destroy(r.body());
             r.h.step();
             r.use();
             EXPECT_FALSE(r.movement()->enabled());
             EXPECT_FALSE(r.capsule()->enabled());
             EXPECT_LT(math::distance(r.where(), kInside), 1e-4f);
         }},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.label);
        HidingRoom r(kFrame, c.overrides);
        r.h.step();
        c.check(r);
        for (auto& line : r.h.log().lines()) EXPECT_EQ(line.level, LogLevel::Info) << line.text;
    }
}

// The player is looked for by its tag once and kept; its controller, collider and body are read
// again at every entry.
TEST(HidingSpot, FindsThePlayerOnceAndReadsItsPartsAtEveryEntry) {
    HidingRoom r;
    r.h.step();
    r.use();
    r.use();
    EXPECT_EQ(state(r.locker(), "playerObject"), "Player");
    EXPECT_EQ(state(r.locker(), "playerRb"), "Player");
    r.player()->setTag("Untagged");
    r.h.scene().createObject("Decoy")->setTag("Player");
    r.h.scene().destroy(r.body());  // and a new one in its place
    r.h.step();
    r.player()->addComponent<Rigidbody>()->setConstraints(RigidbodyConstraints::FreezeRotation);
    r.h.step();
    r.use();
    EXPECT_EQ(state(r.locker(), "playerObject"), "Player");
    EXPECT_EQ(state(r.locker(), "playerRb"), "Player");
    EXPECT_TRUE(r.body()->isKinematic()) << "the new body is the one frozen";
    EXPECT_EQ(state(r.locker(), "playerCollider"), "Player");
    EXPECT_LT(math::distance(r.where(), kInside), 1e-4f);
    EXPECT_EQ(r.h.find("Decoy")->transform()->position(), Vec3(0));
}

}  // namespace
}  // namespace furniture_test
