// A ragdoll of primitives and ball joints: kinematic, its bones follow the pose and the motion an
// animation gives them; made dynamic all at once it goes limp from where it is, at rest, without a
// jump, falls and holds together; made kinematic again it stays as it lies.
#include <gtest/gtest.h>

#include <vector>

#include "engine/physics/BallJoint.h"
#include "engine/render/Animator.h"
#include "tests/engine/physics/PhysicsFixtures.h"

namespace sb::test {
namespace {

// Each bone's object stands at its joint; its collider hangs off it. Bones are nested as a body
// is: the spine on the pelvis, the head and arms on the spine, the legs on the pelvis.
const char* kRagdoll = R"({ "objects": [
  { "name": "Floor", "position": [0, -0.5, 0], "components": [{ "type": "BoxCollider", "size": [20, 1, 20] }] },
  { "name": "Body", "components": [{ "type": "Animator", "controller": "animations/RagdollTest.json" }], "children": [
    { "name": "Pelvis", "position": [0, 1.05, 0], "components": [
        { "type": "Rigidbody", "mass": 12, "isKinematic": true }, { "type": "BoxCollider", "size": [0.34, 0.2, 0.2] } ],
      "children": [
        { "name": "Spine", "position": [0, 0.12, 0], "components": [
            { "type": "Rigidbody", "mass": 14, "isKinematic": true },
            { "type": "BoxCollider", "center": [0, 0.25, 0], "size": [0.36, 0.4, 0.2] },
            { "type": "BallJoint", "connectedBody": "Body/Pelvis" } ],
          "children": [
            { "name": "Head", "position": [0, 0.52, 0], "components": [
                { "type": "Rigidbody", "mass": 4, "isKinematic": true },
                { "type": "SphereCollider", "center": [0, 0.11, 0], "radius": 0.11 },
                { "type": "BallJoint", "connectedBody": "Body/Pelvis/Spine" } ] },
            { "name": "ArmL", "position": [-0.26, 0.42, 0], "components": [
                { "type": "Rigidbody", "mass": 3, "isKinematic": true },
                { "type": "CapsuleCollider", "center": [0, -0.3, 0], "radius": 0.05, "height": 0.6 },
                { "type": "BallJoint", "connectedBody": "Body/Pelvis/Spine" } ] },
            { "name": "ArmR", "position": [0.26, 0.42, 0], "components": [
                { "type": "Rigidbody", "mass": 3, "isKinematic": true },
                { "type": "CapsuleCollider", "center": [0, -0.3, 0], "radius": 0.05, "height": 0.6 },
                { "type": "BallJoint", "connectedBody": "Body/Pelvis/Spine" } ] } ] },
        { "name": "LegL", "position": [-0.1, -0.1, 0], "components": [
            { "type": "Rigidbody", "mass": 8, "isKinematic": true },
            { "type": "CapsuleCollider", "center": [0, -0.45, 0], "radius": 0.07, "height": 0.9 },
            { "type": "BallJoint", "connectedBody": "Body/Pelvis" } ] },
        { "name": "LegR", "position": [0.1, -0.1, 0], "components": [
            { "type": "Rigidbody", "mass": 8, "isKinematic": true },
            { "type": "CapsuleCollider", "center": [0, -0.45, 0], "radius": 0.07, "height": 0.9 },
            { "type": "BallJoint", "connectedBody": "Body/Pelvis" } ] } ] } ] } ] })";

struct Bone {
    const char* path;
    Vec3 center;  // of its collider, in its own frame
};
const Bone kBones[] = {
    {"Body/Pelvis", {0, 0, 0}},           {"Body/Pelvis/Spine", {0, 0.25f, 0}},
    {"Body/Pelvis/Spine/Head", {0, 0.11f, 0}}, {"Body/Pelvis/Spine/ArmL", {0, -0.3f, 0}},
    {"Body/Pelvis/Spine/ArmR", {0, -0.3f, 0}}, {"Body/Pelvis/LegL", {0, -0.45f, 0}},
    {"Body/Pelvis/LegR", {0, -0.45f, 0}},
};

TEST(Ragdoll, PosedWhileKinematicItGoesLimpWithoutAJumpAndHoldsTogether) {
    HarnessOptions o = oneStepFrames();
    o.contentDir = STILLBREATH_TEST_DATA;
    Harness h(o);
    ASSERT_EQ(h.loadSceneText(kRagdoll), "");
    h.step(10);

    // The animation's pose, and the physics world has the bones where the animation put them
    // (a frame late: the physics step comes before the animation in a frame).
    EXPECT_GT(math::angle(h.find("Body/Pelvis/Spine")->transform()->up(), Vec3(0, 1, 0)), 20.0f) << "bent forward";
    std::vector<Vec3> posed;
    for (const Bone& b : kBones) posed.push_back(h.find(b.path)->transform()->transformPoint(b.center));
    h.step();
    for (size_t i = 0; i < std::size(kBones); ++i)
        EXPECT_LT(math::distance(h.get<Rigidbody>(kBones[i].path)->worldCenterOfMass(), posed[i]), 1e-3f) << kBones[i].path;
    EXPECT_GT(math::length(h.get<Rigidbody>("Body/Pelvis")->velocity()), 0.9f) << "carried along";

    // Let go, all at once: in the first step each bone only starts to fall, whatever speed the
    // animation carried it at.
    std::vector<Vec3> before;
    for (const Bone& b : kBones) before.push_back(h.find(b.path)->transform()->position());
    std::vector<std::pair<BallJoint*, Vec3>> joints;  // each joint and its point on the connected bone
    for (const Bone& b : kBones)
        if (auto* j = h.get<BallJoint>(b.path))
            joints.push_back({j, j->connectedBody->transform()->inverseTransformPoint(j->transform()->position())});
    h.get<Animator>("Body")->setEnabled(false);
    for (const Bone& b : kBones) h.get<Rigidbody>(b.path)->setKinematic(false);
    for (const Bone& b : kBones) EXPECT_EQ(h.get<Rigidbody>(b.path)->velocity(), Vec3(0)) << b.path;
    h.step();
    for (size_t i = 0; i < std::size(kBones); ++i) {
        SCOPED_TRACE(kBones[i].path);
        EXPECT_LT(math::distance(h.find(kBones[i].path)->transform()->position(), before[i]), 0.01f);
        EXPECT_LT(math::length(h.get<Rigidbody>(kBones[i].path)->velocity()), 0.5f);
    }

    // It folds down onto the floor, its joints holding, nothing through the floor.
    float worst = 0;
    for (int i = 0; i < 150; ++i) {
        h.step();
        for (auto& [joint, onParent] : joints)
            worst = std::max(worst, math::distance(joint->transform()->position(),
                                                   joint->connectedBody->transform()->transformPoint(onParent)));
    }
    EXPECT_LT(worst, 0.05f);
    EXPECT_LT(h.find("Body/Pelvis")->transform()->position().y, 0.6f) << "it fell";
    for (const Bone& b : kBones) EXPECT_GT(h.get<Rigidbody>(b.path)->worldCenterOfMass().y, 0.0f) << b.path;

    // Kinematic again: it stays as it lies.
    before.clear();
    for (const Bone& b : kBones) {
        h.get<Rigidbody>(b.path)->setKinematic(true);
        before.push_back(h.find(b.path)->transform()->position());
    }
    h.step(20);
    for (size_t i = 0; i < std::size(kBones); ++i)
        EXPECT_LT(math::distance(h.find(kBones[i].path)->transform()->position(), before[i]), 1e-4f) << kBones[i].path;
}

}  // namespace
}  // namespace sb::test
