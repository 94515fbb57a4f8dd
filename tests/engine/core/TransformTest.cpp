// World poses in a hierarchy: a child read once and then changed above follows every change.
#include <gtest/gtest.h>

#include <limits>

#include "tests/support/Harness.h"

namespace sb::test {
namespace {

// The tolerance is absolute per component, which suits the small coordinates used here.
void expectNear(const Vec3& actual, const Vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

// Grandparent G at the origin, parent P at (0, 0, 2) under it, child C at local (1, 0, 0).
struct Family {
    // Plain pointers into the scene of the harness, so a Family is of use only while that harness
    // lives. The second test fills in `p` and `c` alone.
    Transform* g;
    Transform* p;
    Transform* c;
    Transform* other;  // a root at (5, 0, 0)
};

TEST(Transform, AChildFollowsEveryChangeAboveIt) {
    struct Case {
        const char* label;
        // A plain function pointer, so the lambdas in the table cannot capture and reach the
        // objects through the Family they are given.
        void (*change)(Family&);
        Vec3 childPosition;
        Vec3 childForward;
    };
    // "parent turned": a yaw of 90 takes the local offset (1, 0, 0) to (0, 0, -1), and the parent
    // at (0, 0, 2) makes that (0, 0, 1). "grandparent turned": the same yaw takes the whole offset
    // (1, 0, 2) to (2, 0, -1). "as it stood" keeps the local (1, 0, 0) under the root at x = 5, so
    // x becomes 6.
    const Case cases[] = {
        {"nothing", [](Family&) {}, {1, 0, 2}, {0, 0, 1}},
        {"parent moved", [](Family& f) { f.p->setPosition({0, 0, 5}); }, {1, 0, 5}, {0, 0, 1}},
        {"parent turned", [](Family& f) { f.p->setRotation(math::euler({0, 90, 0})); }, {0, 0, 1}, {1, 0, 0}},
        {"parent scaled", [](Family& f) { f.p->setLocalScale({2, 2, 2}); }, {2, 0, 2}, {0, 0, 1}},
        {"grandparent moved", [](Family& f) { f.g->translate({0, 3, 0}); }, {1, 3, 2}, {0, 0, 1}},
        {"grandparent turned", [](Family& f) { f.g->rotate({0, 1, 0}, 90, Space::World); }, {2, 0, -1}, {1, 0, 0}},
        {"moved to another parent, keeping its place", [](Family& f) { f.c->setParent(f.other, true); }, {1, 0, 2}, {0, 0, 1}},
        {"moved to another parent as it stood", [](Family& f) { f.c->setParent(f.other, false); }, {6, 0, 0}, {0, 0, 1}},
        {"detached", [](Family& f) { f.c->detach(); }, {1, 0, 2}, {0, 0, 1}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        // A new scene for each case, so no change builds on the one before.
        Harness h;
        Family f{};
        h.buildScene([&](Scene& s) {
            f.g = s.createObject("G")->transform();
            f.p = s.createObject("P", f.g)->transform();
            f.p->setLocalPosition({0, 0, 2});
            f.c = s.createObject("C", f.p)->transform();
            f.c->setLocalPosition({1, 0, 0});
            f.other = s.createObject("Other")->transform();
            f.other->setPosition({5, 0, 0});
        });
        // Read first, so that whatever is kept of the pose is kept from before the change.
        expectNear(f.c->position(), {1, 0, 2});
        (void)f.c->localToWorldMatrix();
        (void)f.c->worldToLocalMatrix();
        (void)f.c->inverseTransformDirection({0, 0, 1});
        f.c->setRotation(f.c->rotation());  // reads the inverse of the parent's rotation
        // Taken after the reads and the rewritten rotation, so that a different number later can
        // come from the change alone.
        uint64_t version = f.c->poseVersion();
        k.change(f);
        if (std::string(k.label) != "nothing") {
            // This holds even where the child keeps its place in the world, as when it is
            // detached: a new parent counts as a change of pose.
            EXPECT_NE(f.c->poseVersion(), version);
        }
        expectNear(f.c->position(), k.childPosition);
        expectNear(f.c->forward(), k.childForward);
        // The position, the matrix and its inverse are asked for separately, so one that still
        // held the old pose would show up even if the others were right.
        expectNear(f.c->transformPoint({0, 0, 0}), k.childPosition);
        expectNear(f.c->inverseTransformPoint(k.childPosition), {0, 0, 0});
        // And a world position set under the changed parents lands where it was asked to.
        f.c->setPosition({-3, 1, 4});
        expectNear(f.c->position(), {-3, 1, 4});
        expectNear(f.c->transformPoint({0, 0, 0}), {-3, 1, 4});
        // So does a world rotation.
        f.c->setRotation(math::euler({0, -90, 0}));
        expectNear(f.c->forward(), {-1, 0, 0});
        // A yaw of -90 turns forward to -x, so the inverse has to take -x back to +z.
        expectNear(f.c->inverseTransformDirection({-1, 0, 0}), {0, 0, 1});
    }
}

TEST(Transform, APoseThatIsNotFiniteIsRefusedWithOneWarning) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* label;
        // The two values come in as arguments because a function pointer cannot carry captured
        // ones.
        void (*change)(Family&, float nan, float inf);
    };
    const Case cases[] = {
        {"local position", [](Family& f, float nan, float) { f.c->setLocalPosition({nan, 0, 0}); }},
        {"world position", [](Family& f, float, float inf) { f.c->setPosition({0, inf, 0}); }},
        {"translation", [](Family& f, float, float inf) { f.c->translate({0, 0, -inf}); }},
        {"local rotation", [](Family& f, float nan, float) { f.c->setLocalRotation(Quat(nan, 0, 0, 1)); }},
        {"Euler angles", [](Family& f, float, float inf) { f.c->setEulerAngles({inf, 0, 0}); }},
        {"turn", [](Family& f, float nan, float) { f.c->rotate({0, 1, 0}, nan); }},
        {"scale", [](Family& f, float nan, float) { f.c->setLocalScale({1, nan, 1}); }},
        // A parent scaled to nothing has no inverse: a world position under it is no number.
        {"under a flat parent", [](Family& f, float, float) {
             f.p->setLocalScale({0, 0, 0});
             // The flat scale on the parent is accepted; what is refused is this position, whose
             // conversion to local space would divide by zero.
             f.c->setPosition({1, 2, 3});
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        Harness h;
        Family f{};
        h.buildScene([&](Scene& s) {
            f.p = s.createObject("P")->transform();
            f.p->setLocalPosition({0, 0, 2});
            f.c = s.createObject("C", f.p)->transform();
            f.c->setLocalPosition({1, 0, 0});
        });
        // The base to compare with afterwards. It is local on purpose: the last case changes the
        // parent, so the child's world position moves although nothing of its own does.
        Vec3 local = f.c->localPosition();
        Quat rotation = f.c->localRotation();
        Vec3 scale = f.c->localScale();
        k.change(f, nan, inf);
        // Done a second time to show that the repeated refusal adds no second warning.
        k.change(f, nan, inf);
        // Compared exactly: a refused change must leave the old value as it was, not one close to
        // it.
        EXPECT_EQ(f.c->localPosition(), local);
        EXPECT_EQ(f.c->localRotation(), rotation);
        EXPECT_EQ(f.c->localScale(), scale);
        // Under the flat parent the local offset shrinks to nothing, so the child sits at the
        // parent's (0, 0, 2), which is still a finite place.
        EXPECT_TRUE(math::isFinite(f.c->position()));
        // Matches only the start of the message, which is the same for every case; the words that
        // name the kind of value come after it.
        EXPECT_EQ(h.log().count("Transform on 'P/C': a "), 1);
        EXPECT_TRUE(h.log().contains("that is not a finite number was ignored (said once)"));
    }
}

}  // namespace
}  // namespace sb::test
