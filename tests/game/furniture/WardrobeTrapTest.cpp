// The wardrobe with a body in it: the scare sound with the first opening, the body let go and
// thrown out only once the doors stand open, once per level load; the push turning with the
// wardrobe; and what a missing or stray body part changes.
#include "engine/render/Animator.h"
#include "tests/game/furniture/FurnitureRoom.h"

namespace furniture_test {
namespace {

const char* kPelvis = "Wardrobe/Corpse/Pelvis";
const char* kChest = "Wardrobe/Corpse/Chest";

struct WardrobeRoom : Room {
    using Room::Room;
    Rigidbody* bone(const char* path) { return h.get<Rigidbody>(path); }
    Animator* animator() { return h.get<Animator>("Wardrobe/Corpse"); }
    AudioSource* scareSound() { return h.get<AudioSource>("Wardrobe/Scare"); }
    bool scared() { return flag(wardrobe(), "hasScareHappened"); }
    // Opens the doors and steps until the frame in which the opening is over.
    void openFully() {
        wardrobe()->Interact();
        h.step(kMoveFrames);
    }
};

TEST(WardrobeTrap, TheScareSoundsWithTheDoorsAndTheBodyGoesOnceTheyStandOpen) {
    WardrobeRoom r;
    r.animator()->setEnabled(false);  // the set-up switches it on
    r.scareSound()->play();           // and stops this
    r.h.step();
    EXPECT_EQ(state(r.wardrobe(), "allCorpseRb"), Json::array({kPelvis, kChest}));
    EXPECT_TRUE(r.animator()->enabled());
    EXPECT_FALSE(r.scareSound()->isPlaying()) << "stopped at set-up";
    for (const char* bone : {kPelvis, kChest}) EXPECT_TRUE(r.bone(bone)->isKinematic()) << bone;

    r.wardrobe()->Interact();
    EXPECT_TRUE(r.scareSound()->isPlaying()) << "with the first step of the doors";
    for (int frame = 1; frame < kMoveFrames; ++frame) {
        r.h.step();
        ASSERT_FALSE(r.scared()) << "frame " << frame;
        ASSERT_TRUE(r.bone(kPelvis)->isKinematic() && r.bone(kChest)->isKinematic()) << "frame " << frame;
        ASSERT_TRUE(r.animator()->enabled()) << "frame " << frame;
    }
    EXPECT_LT(angleBetween(r.at("Wardrobe/DoorL")->localRotation(), r.rotationState(r.wardrobe(), "openLeftRot")), 1e-4f)
        << "fully open, the body still held";
    r.h.step();
    EXPECT_TRUE(r.scared());
    EXPECT_FALSE(r.flag(r.wardrobe(), "isAnimating"));
    EXPECT_FALSE(r.animator()->enabled());
    for (const char* bone : {kPelvis, kChest}) EXPECT_FALSE(r.bone(bone)->isKinematic()) << bone;
    // The wardrobe faces -Z: 30 units of impulse on a 10 kg pelvis.
    Vec3 v = r.bone(kPelvis)->velocity();
    EXPECT_NEAR(v.x, 0, 1e-4f);
    EXPECT_NEAR(v.y, 0, 1e-4f);
    EXPECT_NEAR(v.z, -3, 1e-4f);

    // Out it comes, the chest hanging on at the pelvis.
    float start = r.at(kPelvis)->position().z;
    float worstJoint = 0;
    for (int i = 0; i < 64; ++i) {
        r.h.step();
        worstJoint = std::max(worstJoint, math::distance(r.at(kChest)->position(), r.at(kPelvis)->position()));
    }
    EXPECT_LT(r.at(kPelvis)->position().z, start - 0.5f);
    EXPECT_LT(worstJoint, 0.2f + 0.05f) << "the bones were 0.2 m apart";
}

TEST(WardrobeTrap, TheScareHappensOncePerLevelLoad) {
    WardrobeRoom r;
    r.h.step();
    r.openFully();
    ASSERT_TRUE(r.scared());
    r.h.run(1);
    ASSERT_FALSE(r.scareSound()->isPlaying());
    r.bone(kPelvis)->setKinematic(true);  // so a second release would show

    // Closing and opening again: silent, and the body is left alone.
    for (int i = 0; i < 2; ++i) {
        r.wardrobe()->Interact();
        EXPECT_FALSE(r.scareSound()->isPlaying());
        r.h.step(kMoveFrames);
    }
    EXPECT_TRUE(r.flag(r.wardrobe(), "isOpen"));
    EXPECT_TRUE(r.bone(kPelvis)->isKinematic());

    // The level loaded again is the closed wardrobe with its body in it.
    r.h.loadSceneFile(STILLBREATH_TEST_DATA "/furniture/FurnitureRoom.json");
    r.h.step();
    EXPECT_FALSE(r.scared());
    r.openFully();
    EXPECT_TRUE(r.scared());
    EXPECT_FALSE(r.bone(kPelvis)->isKinematic());
}

TEST(WardrobeTrap, ThePushTurnsWithTheWardrobeAndOnlyItsDirectionCounts) {
    struct Case {
        const char* label;
        float yaw;
        Vec3 push;
        Vec3 velocity;  // of the 10 kg pelvis, from an impulse of 30
    } cases[] = {
        {"facing -Z", 180, {0, 0, 1}, {0, 0, -3}},
        {"turned to face +X", 90, {0, 0, 1}, {3, 0, 0}},
        {"a longer push is the same push", 90, {0, 0, 5}, {3, 0, 0}},
        {"sideways and forward", 180, {1, 0, 1}, Vec3(-3, 0, -3) / std::sqrt(2.0f)},
        {"a push of no length gives nothing", 180, {0, 0, 0.00001f}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        WardrobeRoom r(kFrame, {{"Wardrobe", "WardrobeTrap", "pushDirection", Json::array({c.push.x, c.push.y, c.push.z})}});
        r.at("Wardrobe")->setRotation(math::euler(0, c.yaw, 0));
        r.h.step();
        r.openFully();
        ASSERT_TRUE(r.scared());
        Vec3 v = r.bone(kPelvis)->velocity();
        EXPECT_LT(math::distance(v, c.velocity), 1e-4f) << v.x << " " << v.y << " " << v.z;
    }
    // Given nothing, the body still falls as a ragdoll.
    WardrobeRoom r(kFrame, {{"Wardrobe", "WardrobeTrap", "pushDirection", Json::array({0, 0, 0})}});
    r.h.step();
    r.openFully();
    float height = r.at(kPelvis)->position().y;
    r.h.step(10);
    EXPECT_LT(r.at(kPelvis)->position().y, height - 0.01f);
}

// Without a body root nothing is collected and the animation keeps the state the scene gave it;
// the scare still switches the animation off and pushes the pelvis, which moves only if the scene
// made it dynamic. A pelvis outside the body, or inactive at load, is never let go.
TEST(WardrobeTrap, MissingOrStrayBodyParts) {
    {
        SCOPED_TRACE("no body root");
        WardrobeRoom r(kFrame, {{"Wardrobe", "WardrobeTrap", "corpseRootObject", nullptr}});
        r.animator()->setEnabled(false);
        r.h.find(kChest)->setActive(false);  // the pelvis alone, to lie still on the floor
        r.h.step();
        EXPECT_EQ(state(r.wardrobe(), "allCorpseRb"), Json::array());
        EXPECT_FALSE(r.animator()->enabled()) << "left alone";
        r.animator()->setEnabled(true);
        EXPECT_FALSE(r.bone(kPelvis)->isKinematic()) << "dynamic, as the scene made it";
        r.h.run(5);  // it has fallen and lies still, asleep
        ASSERT_TRUE(r.bone(kPelvis)->isSleeping());
        r.openFully();
        EXPECT_TRUE(r.scared()) << "the scare counts as done";
        EXPECT_FALSE(r.animator()->enabled());
        EXPECT_NEAR(r.bone(kPelvis)->velocity().z, -3, 1e-4f);
    }
    for (const char* stray : {"Stray", "Wardrobe/Corpse/Spare"}) {
        SCOPED_TRACE(stray);
        WardrobeRoom r(kFrame, {{"Wardrobe", "WardrobeTrap", "corpsePelvisBone", stray}});
        r.h.step();
        r.h.find(stray)->setActive(true);
        r.h.step();
        EXPECT_EQ(state(r.wardrobe(), "allCorpseRb"), Json::array({kPelvis, kChest}));
        r.openFully();
        ASSERT_TRUE(r.scared());
        EXPECT_TRUE(r.bone(stray)->isKinematic());
        EXPECT_EQ(r.bone(stray)->velocity(), Vec3(0));
        EXPECT_FALSE(r.bone(kPelvis)->isKinematic()) << "the body itself is let go";
    }
}

}  // namespace
}  // namespace furniture_test
