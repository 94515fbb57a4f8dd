// Ray casts and sphere sweeps: layer masks, the nearest hit, rays from inside a collider, sweeps
// that just touch at the end of their travel, triggers and switched-off colliders.
#include <gtest/gtest.h>

#include "tests/engine/physics/PhysicsFixtures.h"

namespace sb::test {
namespace {

// Each test builds a small scene through Harness, fires Physics::raycast or Physics::sphereCast at
// it, and compares the returned bool and the RaycastHit with values worked out by hand. The
// queries take no scene argument, so the scene has to be built before the first cast. Most casts
// start at the origin and run along +Z, which makes a ray's expected distance the z of the near
// surface, and a sweep's that z less the radius. Several tests change a layer, a collider or an
// object and cast again without a step between, so the change has to show immediately.
constexpr int kWalls = 6;

// Three walls across +Z: "Near" (Default) with its face at z = 4.5, "Mid" (Walls) at 9.5 and
// "Far" (Ignore Raycast) at 14.5.
void threeWalls(Scene& s) {
    // The walls stand one behind another on the ray's line, so masking out a nearer one exposes
    // the next. makeBox takes the centre: a depth of 1 at z = 5 puts the near face at 5 - 0.5 =
    // 4.5.
    makeBox(s, "Near", {0, 0, 5}, {4, 4, 1}, Layers::kDefault);
    makeBox(s, "Mid", {0, 0, 10}, {4, 4, 1}, kWalls);
    makeBox(s, "Far", {0, 0, 15}, {4, 4, 1}, Layers::kIgnoreRaycast);
}

struct MaskCase {
    const char* label;
    LayerMask mask;
    const char* expected;  // nullptr: no hit
    // Shared by ray and sweep, and not read when no hit is expected.
    float faceZ;
};

TEST(PhysicsQuery, LayerMasksChooseWhatRaysAndSweepsSee) {
    // Clearing bit 0 of the default mask takes out Near; that Mid is then hit shows that layer 6
    // belongs to the default mask.
    const MaskCase cases[] = {
        {"default mask", LayerMask::defaultRaycast(), "Near", 4.5f},
        {"walls only", LayerMask::of(kWalls), "Mid", 9.5f},
        {"default mask without Default", LayerMask(LayerMask::defaultRaycast().bits & ~1u), "Mid", 9.5f},
        {"Ignore Raycast asked for", LayerMask::of(Layers::kIgnoreRaycast), "Far", 14.5f},
        {"every layer", LayerMask::all(), "Near", 4.5f},
        {"no layer", LayerMask::none(), nullptr, 0},
    };
    Harness h;
    h.buildScene(threeWalls);
    const float radius = 0.5f;
    for (const MaskCase& c : cases) {
        SCOPED_TRACE(c.label);
        RaycastHit hit;
        bool rayHit = Physics::raycast({0, 0, 0}, {0, 0, 1}, 20, hit, c.mask);
        // An ASSERT, so that a wrong answer ends the test before the fields of a hit that no query
        // filled are read.
        ASSERT_EQ(rayHit, c.expected != nullptr);
        if (c.expected) {
            EXPECT_EQ(hit.gameObject()->name(), c.expected);
            EXPECT_NEAR(hit.distance, c.faceZ, 1e-3);
            EXPECT_NEAR(hit.point.z, c.faceZ, 1e-3);
            EXPECT_NEAR(hit.normal.z, -1, 1e-3);
        }
        RaycastHit swept;
        bool sweepHit = Physics::sphereCast({0, 0, 0}, radius, {0, 0, 1}, 20, swept, c.mask);
        ASSERT_EQ(sweepHit, c.expected != nullptr);
        if (c.expected) {
            EXPECT_EQ(swept.gameObject()->name(), c.expected);
            // A sweep's distance is how far the centre travels, while its point lies on the
            // surface: for Near, 4.5 - 0.5 = 4 travelled with the point still at z = 4.5.
            EXPECT_NEAR(swept.distance, c.faceZ - radius, 2e-3);
            EXPECT_NEAR(swept.point.z, c.faceZ, 2e-3);
        }
    }
    // An object moved to another layer at run time is seen on that layer at once.
    h.find("Near")->setLayer(kWalls);
    RaycastHit hit;
    // The same mask gave Mid in the loop above; with no step since the layer change, Near must now
    // win as the closer of two walls on that layer.
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, 20, hit, LayerMask::of(kWalls)));
    EXPECT_EQ(hit.gameObject()->name(), "Near");
}

TEST(PhysicsQuery, WhatJustArrivedOrChangedLayerIsSeenAtOnce) {
    // A ray walks the broadphase's tree of what moved lately only when something there is on its
    // mask: a wall made a moment ago is in that tree, beside a walker on a layer the ray ignores.
    constexpr int kWalkers = 3;
    Harness h(oneStepFrames());
    h.buildScene([](Scene& s) {
        GameObject* walker = makeSphere(s, "Walker", {0, 0, 8}, 0.5f);
        walker->setLayer(kWalkers);
        walker->addComponent<Rigidbody>()->setKinematic(true);
    });
    // Moving the walker a little each step keeps it among what moved lately. Both calls together
    // shift it 10 x 0.01 = 0.1 m, well inside its 0.5 m radius, so the ray along x = 0 still meets
    // it.
    auto walk = [&](int steps) {
        for (int i = 0; i < steps; ++i) {
            h.find("Walker")->transform()->translate({0.01f, 0, 0}, Space::World);
            h.step();
        }
    };
    walk(5);
    RaycastHit hit;
    // The walker is in the ray's path but on another layer, and nothing is on Default yet.
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 1}, 20, hit, LayerMask::of(Layers::kDefault)));
    makeBox(h.scene(), "Wall", {0, 0, 5}, {4, 4, 1}, Layers::kDefault);
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, 20, hit, LayerMask::of(Layers::kDefault)));
    EXPECT_EQ(hit.gameObject()->name(), "Wall");
    walk(5);  // the wall has stood still long enough to join the other tree
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, 20, hit, LayerMask::of(Layers::kDefault)));
    EXPECT_EQ(hit.gameObject()->name(), "Wall");
    // The wall stands in front of the walker and must be passed over by mask. At 0.1 m off centre
    // the sphere's surface is at 8 - sqrt(0.25 - 0.01) = 7.51.
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, 20, hit, LayerMask::of(kWalkers)));
    EXPECT_EQ(hit.gameObject()->name(), "Walker");
    EXPECT_NEAR(hit.distance, 7.5f, 0.05f);  // its sphere, 0.1 m to the side by now

    // The walker moved to the ray's layer between two steps is seen at once.
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 1}, 20, hit, LayerMask::of(kWalls)));
    h.find("Walker")->setLayer(kWalls);
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, 20, hit, LayerMask::of(kWalls)));
    EXPECT_EQ(hit.gameObject()->name(), "Walker");
}

TEST(PhysicsQuery, NearestOfSeveralHitsWinsWhateverTheOrderOfCreation) {
    Harness h;
    h.buildScene([](Scene& s) {
        // Created from far to near, so returning the first one made would give C instead of A.
        makeBox(s, "C", {0, 0, 12}, {1, 1, 1});
        makeSphere(s, "B", {0, 0, 8}, 0.5f);
        makeBox(s, "A", {0, 0, 4}, {1, 1, 1});
        makeCapsule(s, "Behind", {0, 0, -4}, 0.5f, 2);
    });
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, 50, hit));
    EXPECT_EQ(hit.gameObject()->name(), "A");
    EXPECT_NEAR(hit.distance, 3.5f, 1e-3);
    ASSERT_TRUE(Physics::sphereCast({0, 0, 0}, 0.25f, {0, 0, 1}, 50, hit));
    EXPECT_EQ(hit.gameObject()->name(), "A");
    // From the far side the order turns round; the length still limits the ray.
    ASSERT_TRUE(Physics::raycast({0, 0, 20}, {0, 0, -1}, 50, hit));
    EXPECT_EQ(hit.gameObject()->name(), "C");
    // C's far face is at z = 12.5, 7.5 m from the start, so a ray of 7 stops short of it.
    EXPECT_FALSE(Physics::raycast({0, 0, 20}, {0, 0, -1}, 7, hit));
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, -3}, 50, hit));  // any length of direction
    EXPECT_EQ(hit.gameObject()->name(), "Behind");
    // Distance is in metres, not in multiples of the direction's length: the capsule's side is at
    // z = -3.5, and a direction of length 3 still gives 3.5.
    EXPECT_NEAR(hit.distance, 3.5f, 1e-3);
}

TEST(PhysicsQuery, ARayStartingInsideAColliderDoesNotSeeIt) {
    struct Case {
        const char* shape;
        void (*make)(Scene&);
    };
    const Case cases[] = {
        {"box", [](Scene& s) { makeBox(s, "Around", {0, 0, 0}, {2, 2, 2}); }},
        {"sphere", [](Scene& s) { makeSphere(s, "Around", {0, 0, 0}, 1); }},
        {"capsule", [](Scene& s) { makeCapsule(s, "Around", {0, 0, 0}, 1, 3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        Harness h;
        // The wall behind gives the ray something to hit, so the name tells whether the
        // surrounding shape was skipped.
        h.buildScene([&](Scene& s) {
            c.make(s);
            makeBox(s, "Wall", {0, 0, 6}, {4, 4, 1});
        });
        RaycastHit hit;
        ASSERT_TRUE(Physics::raycast({0, 0.2f, 0.1f}, {0, 0, 1}, 20, hit));
        EXPECT_EQ(hit.gameObject()->name(), "Wall");
        // The wall's face is at 5.5 and the ray starts at z = 0.1, hence 5.4.
        EXPECT_NEAR(hit.distance, 5.4f, 1e-3);
        // From outside the same shape is hit.
        ASSERT_TRUE(Physics::raycast({0, 0.2f, -5}, {0, 0, 1}, 20, hit));
        EXPECT_EQ(hit.gameObject()->name(), "Around");
    }
}

TEST(PhysicsQuery, RaysMeetEachShapeExactlyWhereItIs) {
    struct Case {
        const char* label;
        void (*make)(Scene&);
        // Directions in the table must have unit length, because the expected point is computed as
        // origin + direction * distance.
        Vec3 origin, direction;
        // For the turned box, the corner edge is sqrt(2) = 1.4142 from the centre and the face
        // recedes 1 m per metre of x, so at x = 0.3 the ray enters at 5 - (1.4142 - 0.3) = 3.8858.
        // The scaled sphere has radius 1, so at x = 0.6 it is met at 5 - sqrt(1 - 0.36) = 4.2.
        float distance;
        Vec3 normal;
    };
    // A capsule's height includes its caps: height 3 and radius 0.5 put the top at 1.5 and the cap
    // centres at 1 from the middle. A ray at 1.3 passes 0.3 from a cap centre, so it enters at 5 -
    // sqrt(0.25 - 0.09) = 4.6 with normal (0.3, -0.4) / 0.5.
    const Case cases[] = {
        {"box turned 45 degrees", [](Scene& s) { makeBox(s, "S", {0, 0, 5}, {2, 2, 2})->transform()->setEulerAngles({0, 45, 0}); },
         {0.3f, 0, 0}, {0, 0, 1}, 3.8858f, {0.70711f, 0, -0.70711f}},
        {"sphere scaled twice", [](Scene& s) { makeSphere(s, "S", {0, 0, 5}, 0.5f)->transform()->setLocalScale(Vec3(2)); },
         {0.6f, 0, 0}, {0, 0, 1}, 4.2f, {0.6f, 0, -0.8f}},
        {"capsule side", [](Scene& s) { makeCapsule(s, "S", {0, 0, 5}, 0.5f, 3); }, {0, 0, 0}, {0, 0, 1}, 4.5f, {0, 0, -1}},
        {"capsule top", [](Scene& s) { makeCapsule(s, "S", {0, 0, 5}, 0.5f, 3); }, {0, 10, 5}, {0, -1, 0}, 8.5f, {0, 1, 0}},
        {"capsule cap from the side", [](Scene& s) { makeCapsule(s, "S", {0, 0, 5}, 0.5f, 3); }, {0, 1.3f, 0}, {0, 0, 1},
         4.6f, {0, 0.6f, -0.8f}},
        {"capsule lying along X", [](Scene& s) { makeCapsule(s, "S", {0, 0, 5}, 0.5f, 3)->transform()->setEulerAngles({0, 0, 90}); },
         {1.3f, 0, 0}, {0, 0, 1}, 4.6f, {0.6f, 0, -0.8f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Harness h;
        h.buildScene(c.make);
        RaycastHit hit;
        ASSERT_TRUE(Physics::raycast(c.origin, c.direction, 20, hit));
        EXPECT_NEAR(hit.distance, c.distance, 1e-4);
        EXPECT_NEAR(math::distance(hit.point, c.origin + c.direction * c.distance), 0, 1e-4);
        EXPECT_NEAR(math::distance(hit.normal, c.normal), 0, 1e-4);
        // A ray ending 1 cm before the surface must miss, so the length is held against the shape
        // itself.
        EXPECT_FALSE(Physics::raycast(c.origin, c.direction, c.distance - 0.01f, hit));
    }
}

TEST(PhysicsQuery, ASweepTouchesWhatLiesUpToItsLengthPlusItsRadius) {
    // A wall whose face is at z = 5; the sphere's radius is 0.5, so its centre can travel 4.5.
    struct Case {
        float maxDistance;
        bool hits;
    };
    // The lengths close in on the limit from both sides, and exactly 4.5 counts as a hit.
    const Case cases[] = {{4.4f, false}, {4.49f, false}, {4.5f, true}, {4.51f, true}, {6.0f, true}};
    Harness h;
    h.buildScene([](Scene& s) { makeBox(s, "Wall", {0, 0, 5.5f}, {4, 4, 1}); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxDistance);
        RaycastHit hit;
        ASSERT_EQ(Physics::sphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, c.maxDistance, hit), c.hits);
        if (c.hits) {
            // The distance is the travel to first contact, so it stays 4.5 even when the sweep may
            // go 6.
            EXPECT_NEAR(hit.distance, 4.5f, 2e-3);
            EXPECT_EQ(hit.gameObject()->name(), "Wall");
        }
    }
    // Something the sphere already overlaps where it starts is not in its way.
    h.buildScene([](Scene& s) {
        // This box spans z = 0.1 to 1.1 and the sphere reaches z = 0.5, so they overlap although
        // the sphere's centre lies outside the box.
        makeBox(s, "Overlapped", {0, 0, 0.6f}, {1, 1, 1});
        makeBox(s, "Wall", {0, 0, 5.5f}, {4, 4, 1});
    });
    RaycastHit hit;
    ASSERT_TRUE(Physics::sphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, 10, hit));
    EXPECT_EQ(hit.gameObject()->name(), "Wall");
}

TEST(PhysicsQuery, TriggersAndSwitchedOffCollidersAreNotSeen) {
    Harness h;
    h.buildScene([](Scene& s) {
        // The four stand in line, each hiding those behind it, so the name of the hit shows
        // exactly which ones were skipped.
        makeBox(s, "Zone", {0, 0, 3}, {4, 4, 1})->getComponent<BoxCollider>()->setTrigger(true);
        makeBox(s, "Off", {0, 0, 5}, {4, 4, 1});
        makeBox(s, "Inactive", {0, 0, 7}, {4, 4, 1});
        makeBox(s, "Wall", {0, 0, 9}, {4, 4, 1});
    });
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, 20, hit));
    EXPECT_EQ(hit.gameObject()->name(), "Off");
    // The mask is written out only because the trigger option comes after it in the argument list.
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, 20, hit, LayerMask::defaultRaycast(), QueryTriggers::Collide));
    EXPECT_EQ(hit.gameObject()->name(), "Zone");

    // Both ways of switching off are covered, the collider alone and its whole object; either one
    // still being seen would stop the ray before the wall.
    h.find("Off")->getComponent<BoxCollider>()->setEnabled(false);
    h.find("Inactive")->setActive(false);
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, 20, hit));
    EXPECT_EQ(hit.gameObject()->name(), "Wall");
    ASSERT_TRUE(Physics::sphereCast({0, 0, 0}, 0.3f, {0, 0, 1}, 20, hit));
    EXPECT_EQ(hit.gameObject()->name(), "Wall");

    // Off stays disabled, so the reactivated box at z = 7 is now the nearest.
    h.find("Inactive")->setActive(true);
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, 20, hit));
    EXPECT_EQ(hit.gameObject()->name(), "Inactive");
}

TEST(PhysicsQuery, DegenerateQueriesHitNothing) {
    Harness h;
    // The wall is squarely in the way, so each miss below comes from the argument and not from the
    // aim.
    h.buildScene([](Scene& s) { makeBox(s, "Wall", {0, 0, 5}, {4, 4, 1}); });
    RaycastHit hit;
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 0}, 20, hit));
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 1}, 0, hit));
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 1}, -5, hit));
    // NaN compares false with everything, so a plain test for a length of zero or less would let
    // it through.
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 1}, std::nanf(""), hit));
    EXPECT_FALSE(Physics::sphereCast({0, 0, 0}, 0, {0, 0, 1}, 20, hit));
    // An infinite length is valid, unlike the values above, and simply sets no limit.
    EXPECT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, std::numeric_limits<float>::infinity(), hit));
}

}  // namespace
}  // namespace sb::test
