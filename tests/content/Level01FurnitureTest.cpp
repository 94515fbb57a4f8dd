// The first level's furniture, used the way a player uses it: every cabinet opens and closes, the
// storage wardrobe's body falls out once, both hiding places take the player in and let it out,
// and a creature that was chasing the player waits outside the wardrobe it hid in.
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/creature/SmartEnemyAI.h"
#include "game/furniture/HidingSpot.h"
#include "game/furniture/SimpleContainer.h"
#include "game/furniture/WardrobeTrap.h"
#include "game/player/PlayerMovement.h"
#include "tests/game/player/PlayerRoom.h"
#include "tests/support/Harness.h"

using namespace sb;
using game::test::state;
using sb::test::Harness;

namespace {

// The level with the creature out of the way and the player standing at `at`, facing `yaw`.
void standAt(Harness& h, Vec3 at, float yaw, bool withCreature = false) {
    h.loadScene("Level_01");
    if (!withCreature) h.find("Creature")->setActive(false);
    Transform* player = h.find("Player")->transform();
    player->setPosition(at);
    player->setRotation(math::euler(0, yaw, 0));
    h.step(3);
}

bool flag(Harness& h, const std::string& path, const char* type, const char* field) {
    GameObject* o = h.find(path);
    return state(o->getComponent(*TypeRegistry::find(type)), field).get<bool>();
}

void pressE(Harness& h, double seconds) {
    h.play("0 key E press");
    h.run(seconds);
}

// A piece of furniture and where a player stands to use it.
struct Piece {
    const char* path;
    Vec3 standAt;
    float yaw;
};

}  // namespace

TEST(Level01Furniture, EveryCabinetOpensAndClosesFromWhereThePlayerStands) {
    const Piece cases[] = {
        {"Furniture/ReceptionCupboard", {-2.3f, 1, 1.3f}, -90},
        {"Furniture/StorageCabinet", {-8.5f, 1, 13.2f}, 180},
        {"Furniture/FilingCabinet", {-5.2f, 1, 16.9f}, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.path);
        Harness h;
        standAt(h, c.standAt, c.yaw);
        EXPECT_TRUE(h.find("Canvas/PromptPC")->activeSelf()) << "in reach";
        pressE(h, 0.7);
        EXPECT_TRUE(flag(h, c.path, "SimpleContainer", "isOpen"));
        EXPECT_FALSE(flag(h, c.path, "SimpleContainer", "isAnimating"));
        EXPECT_TRUE(h.find("Canvas/PromptPC")->activeSelf()) << "still in reach, open";
        pressE(h, 0.7);
        EXPECT_FALSE(flag(h, c.path, "SimpleContainer", "isOpen"));
    }
}

TEST(Level01Furniture, TheStorageWardrobesBodyFallsOutOnceAndLiesInFrontOfIt) {
    const std::string wardrobe = "Furniture/StorageWardrobe";
    Harness h;
    standAt(h, {-8.0f, 1, 16.4f}, -35);  // beside its front, out of the way of the body
    ASSERT_TRUE(h.find("Canvas/PromptPC")->activeSelf());
    const std::vector<std::string> bones = {"Pelvis", "Pelvis/Spine", "Pelvis/Spine/Head", "Pelvis/Spine/ArmL",
                                            "Pelvis/Spine/ArmR", "Pelvis/LegL", "Pelvis/LegR"};
    auto bone = [&](const std::string& b) { return h.get<Rigidbody>(wardrobe + "/Corpse/" + b); };
    for (auto& b : bones) EXPECT_TRUE(bone(b)->isKinematic()) << b;
    h.play("0 key E press");
    float fastest = 0;
    for (int frame = 0; frame < 3 * 60; ++frame) {
        h.step();
        for (auto& b : bones) fastest = std::max(fastest, math::length(bone(b)->velocity()));
    }
    EXPECT_TRUE(flag(h, wardrobe, "WardrobeTrap", "hasScareHappened"));
    for (auto& b : bones) EXPECT_FALSE(bone(b)->isKinematic()) << b;
    // Nothing goes faster than the push sends the pelvis: no bone was pushed out of another or of
    // the wardrobe's boards when it was let go.
    auto* trap = h.get<game::WardrobeTrap>(wardrobe);
    EXPECT_LT(fastest, trap->ejectionForce / bone("Pelvis")->mass() + 0.5f);
    // The wardrobe's front is at z = 17.8: the body lies on the floor in front of it.
    Vec3 pelvis = bone("Pelvis")->worldCenterOfMass();
    EXPECT_LT(pelvis.z, 17.0f);
    EXPECT_LT(pelvis.y, 0.5f);
    for (auto& b : bones) EXPECT_GT(bone(b)->worldCenterOfMass().y, 0.0f) << b << " above the floor";

    // Closed and opened again: nothing more happens to the body.
    pressE(h, 0.7);
    EXPECT_FALSE(flag(h, wardrobe, "WardrobeTrap", "isOpen"));
    bone("Pelvis")->setKinematic(true);
    pressE(h, 0.7);
    EXPECT_TRUE(flag(h, wardrobe, "WardrobeTrap", "isOpen"));
    EXPECT_TRUE(bone("Pelvis")->isKinematic());
}

TEST(Level01Furniture, BothHidingPlacesTakeThePlayerInAndLetItOut) {
    const Piece cases[] = {
        {"Furniture/ReceptionWardrobe", {3, 1, 6.6f}, 0},
        {"Furniture/StorageLocker", {-4, 1, 13.4f}, 180},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.path);
        Harness h;
        standAt(h, c.standAt, c.yaw);
        ASSERT_TRUE(h.find("Canvas/PromptPC")->activeSelf());
        pressE(h, 1.2);
        EXPECT_TRUE(flag(h, c.path, "HidingSpot", "isPlayerInside"));
        EXPECT_FALSE(h.get<Collider>("Player")->enabled());
        ASSERT_TRUE(h.find("Canvas/PromptPC")->activeSelf()) << "the way out is in reach from inside";
        pressE(h, 1.2);
        EXPECT_FALSE(flag(h, c.path, "HidingSpot", "isPlayerInside"));
        EXPECT_TRUE(h.get<Collider>("Player")->enabled());
        Vec3 exit = h.find(std::string(c.path) + "/Exit")->transform()->position();
        EXPECT_LT(math::distance(h.find("Player")->transform()->position(), exit), 0.1f) << "standing at the exit";
    }
}

// The creature chasing the player into the reception's wardrobe walks up to its exit and waits
// there, facing it, for as long as the player stays inside; the player who comes out dies.
TEST(Level01Furniture, ACreatureChasingThePlayerWaitsOutsideTheWardrobe) {
    using State = game::SmartEnemyAI::State;
    Harness h;
    standAt(h, {3, 1, 6.6f}, 0, true);
    auto* creature = h.get<game::SmartEnemyAI>("Creature");
    ASSERT_TRUE(creature->agent->warp(Vec3(0, 1, 14)));
    creature->currentState = State::Chasing;
    pressE(h, 1.2);
    ASSERT_TRUE(flag(h, "Furniture/ReceptionWardrobe", "HidingSpot", "isPlayerInside"));
    EXPECT_EQ(creature->currentState, State::Camping);
    Vec3 exit = h.find("Furniture/ReceptionWardrobe/Exit")->transform()->position();
    ASSERT_TRUE(h.stepUntil([&] { return creature->agent->isStopped(); }, 10 * 60)) << "it comes";
    h.run(1);
    Vec3 stood = creature->transform()->position();
    EXPECT_LT(math::distance(stood, exit), 1.5f);
    h.run(5);
    EXPECT_EQ(creature->currentState, State::Camping);
    EXPECT_LT(math::distance(creature->transform()->position(), stood), 1e-3f) << "and waits";
    EXPECT_FALSE(h.get<game::PlayerMovement>("Player")->isDead);
    pressE(h, 0.6);
    EXPECT_EQ(creature->currentState, State::Attacking);
    EXPECT_TRUE(h.get<game::PlayerMovement>("Player")->isDead);
}
