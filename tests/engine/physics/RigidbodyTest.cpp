// Rigid bodies: kinematic switching, exact impulses, constraints, damping, gravity, swept
// collision, a capsule that changes size as it crouches, bodies added at run time, joints and
// the layer collision matrix.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "engine/physics/BallJoint.h"
#include "engine/data/SceneFile.h"
#include "tests/engine/physics/PhysicsFixtures.h"

namespace sb::test {
namespace {


// Each axis is compared on its own, so a failure names the component, and the distance between two
// passing vectors can be up to about 1.7 times the tolerance. A tolerance of 0 demands equal
// components. Failures are reported at these lines rather than at the caller, which is why looping
// tests set a SCOPED_TRACE first.
void expectNear(const Vec3& a, const Vec3& b, float tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// One box goes through the switch in both directions, so each part starts from the state the part
// before left: falling, held, carried upward, released, then held again. The order matters, since
// the later checks rely on the box being well above the floor.
TEST(Rigidbody, SwitchingKinematicKeepsThePoseAndBecomingDynamicStartsFromRest) {
    Harness h(oneStepFrames());
    h.buildScene([](Scene& s) {
        makeFloor(s);
        makeBox(s, "Box", {0, 5, 0}, {1, 1, 1})->addComponent<Rigidbody>();
    });
    auto* rb = h.get<Rigidbody>("Box");
    Transform* t = h.find("Box")->transform();
    // Twenty steps of 0.02 s give about -3.9 m/s and a drop of roughly 0.8 m, so the box is still
    // in free flight when it is made kinematic.
    h.step(20);  // falling
    ASSERT_LT(rb->velocity().y, -3.0f);

    // Made kinematic in flight: it stays where it was.
    Vec3 held = t->position();
    // The fall speed must not survive the switch: at 3.9 m/s the box would move another 0.8 m in
    // the ten steps below, far beyond the tolerance of 1e-5.
    rb->setKinematic(true);
    h.step(10);
    expectNear(t->position(), held, 1e-5f);

    // Moved as a kinematic body, Bullet sees a velocity in the jumps; made dynamic again it
    // starts from rest where it stands, then falls under gravity.
    for (int i = 0; i < 5; ++i) {
        // Half a metre per 0.02 s step amounts to 25 m/s upward. If that speed were kept on
        // release, the first dynamic step would carry the box another half metre instead of a few
        // millimetres.
        t->translate({0, 0.5f, 0}, Space::World);
        h.step();
    }
    Vec3 place = t->position();
    rb->setKinematic(false);
    // Read before any step, so the switch itself has to clear the velocity; a later step could not
    // do it in time for this check.
    expectNear(rb->velocity(), Vec3(0), 1e-6f);
    h.step();
    expectNear(t->position(), place, 0.01f);
    // One step of gravity and nothing else: 9.81 × 0.02 is about 0.196 m/s. Any remainder of the
    // carried motion would show here.
    EXPECT_NEAR(rb->velocity().y, -9.81f * Time::kFixedDeltaTime, 1e-4);
    // With the step above this makes 25 steps, or 0.5 s of fall, hence the expected -4.9 m/s. The
    // box drops about 1.3 m in that time, less than the 2.5 m it was lifted, so the floor does not
    // interfere.
    h.step(24);
    EXPECT_NEAR(rb->velocity().y, -9.81f * 0.5f, 1e-3);

    // Pushed and made kinematic in the same frame, as a dying player is: it never moves.
    rb->addImpulseAtPosition({5, 0, 0}, t->position() + Vec3(0, 2, 0));
    rb->addTorqueImpulse({0, 0, -10});
    rb->setKinematic(true);
    // Taken after the impulses and the switch but before the next step, so any push still waiting
    // to be applied would show up as movement away from this point.
    Vec3 still = t->position();
    Quat pose = t->rotation();
    h.step(20);
    expectNear(t->position(), still, 1e-5f);
    EXPECT_NEAR(math::angle(t->forward(), pose * Vec3(0, 0, 1)), 0, 1e-3);
}

// Every case is applied to a fresh body and checked twice: at once, to show that the call changes
// the velocity without waiting for a step, and after one second, to show that the simulation
// carries the body at that same velocity.
TEST(Rigidbody, ImpulsesChangeVelocitiesExactly) {
    // A sphere of radius 0.5 and mass 2 (inertia 0.4 m r² = 0.2), a 1 x 2 x 3 box of mass 3
    // (inertia m / 12 (b² + c²) per axis = 3.25, 2.5, 1.25); no gravity, no damping.
    struct Case {
        // The fields are the shape to build, the constraints to set before the push, the push
        // itself, and the velocities it must leave. The lambdas capture nothing, so a plain
        // function pointer can hold them.
        const char* label;
        bool box;
        RigidbodyConstraints constraints;
        void (*apply)(Rigidbody&);
        Vec3 velocity;
        Vec3 angularVelocity;
    };
    // Expected values are impulse / mass and angular impulse / inertia. For the push above the
    // centre, an arm of (0, 1, 0) crossed with (0, 0, 1) gives (1, 0, 0); divided by 0.2 that is 5
    // rad/s about x, while 1 / 2 kg gives 0.5 m/s along z. With the height frozen, the 4 along y
    // is dropped and 2 / 2 kg leaves 1 m/s along z.
    const Case cases[] = {
        {"central impulse", false, RigidbodyConstraints::None, [](Rigidbody& r) { r.addImpulse({1, 0, -3}); },
         {0.5f, 0, -1.5f}, {0, 0, 0}},
        {"impulse above the centre", false, RigidbodyConstraints::None,
         [](Rigidbody& r) { r.addImpulseAtPosition({0, 0, 1}, r.worldCenterOfMass() + Vec3(0, 1, 0)); },
         {0, 0, 0.5f}, {5, 0, 0}},
        {"torque impulse", false, RigidbodyConstraints::None, [](Rigidbody& r) { r.addTorqueImpulse({0, 0.4f, 0}); },
         {0, 0, 0}, {0, 2, 0}},
        {"torque impulse on a box", true, RigidbodyConstraints::None,
         [](Rigidbody& r) { r.addTorqueImpulse({3.25f, 2.5f, -1.25f}); }, {0, 0, 0}, {1, 1, -1}},
        {"frozen rotation", false, RigidbodyConstraints::FreezeRotation,
         [](Rigidbody& r) { r.addImpulseAtPosition({0, 0, 1}, r.worldCenterOfMass() + Vec3(0, 1, 0)); },
         {0, 0, 0.5f}, {0, 0, 0}},
        {"frozen height", false, RigidbodyConstraints::FreezePositionY,
         [](Rigidbody& r) { r.addImpulse({0, 4, 2}); }, {0, 0, 1}, {0, 0, 0}},
        {"velocities set", false, RigidbodyConstraints::None,
         [](Rigidbody& r) {
             r.setVelocity({1, 2, 3});
             r.setAngularVelocity({0, -1, 0});
         },
         {1, 2, 3}, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Harness h(oneStepFrames());
        h.buildScene([&](Scene& s) {
            // Gravity has to be off, or the one-second coast would add a fall of about 5 m to the
            // expected position.
            sceneio::setSettings(s, Json::parse(R"({"gravity": [0, 0, 0]})"));
            GameObject* o = c.box ? makeBox(s, "Body", {0, 1, 0}, {1, 2, 3}) : makeSphere(s, "Body", {0, 1, 0}, 0.5f);
            auto* rb = o->addComponent<Rigidbody>();
            // These masses belong to the inertias the expected values are worked out from;
            // changing a mass or a size means recalculating the table.
            rb->setMass(c.box ? 3 : 2);
            rb->setAngularDamping(0);
            rb->setConstraints(c.constraints);
        });
        auto* rb = h.get<Rigidbody>("Body");
        c.apply(*rb);
        expectNear(rb->velocity(), c.velocity, 1e-5f);
        expectNear(rb->angularVelocity(), c.angularVelocity, 1e-4f);
        // The body then coasts: one second later it has moved by its velocity.
        h.step(50);
        // Fifty steps of 0.02 s make exactly one second, so the displacement equals the velocity
        // as a number of metres. Spin must not shift the position, because each shape is centred
        // on its object.
        expectNear(h.find("Body")->transform()->position(), Vec3(0, 1, 0) + c.velocity, 1e-4f);
    }
}

// Each bad value must be turned away with a single warning, and the state read back afterwards
// must be finite. The last part covers negative sizes and masses, which are finite but get
// clamped.
TEST(Rigidbody, ValuesThatAreNotFiniteNeverReachTheBody) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* label;
        // A std::function is needed here because the lambdas capture nan and inf by reference; a
        // plain function pointer cannot hold a capturing lambda.
        std::function<void(Rigidbody&)> apply;
        const char* warning;
    };
    const Case cases[] = {
        {"velocity", [&](Rigidbody& r) { r.setVelocity({nan, 0, 0}); }, "a velocity that is not a finite number"},
        {"angular velocity", [&](Rigidbody& r) { r.setAngularVelocity({0, inf, 0}); }, "an angular velocity"},
        {"impulse", [&](Rigidbody& r) { r.addImpulse({0, 0, -inf}); }, "an impulse that is not"},
        {"impulse at a point", [&](Rigidbody& r) { r.addImpulseAtPosition({0, 1, 0}, {nan, 0, 0}); }, "an impulse"},
        {"torque impulse", [&](Rigidbody& r) { r.addTorqueImpulse({nan, nan, nan}); }, "a torque impulse"},
        {"move", [&](Rigidbody& r) { r.movePosition({0, inf, 0}); }, "a position that is not"},
        {"turn", [&](Rigidbody& r) { r.moveRotation(Quat(nan, 0, 0, 1)); }, "a rotation that is not"},
        {"mass", [&](Rigidbody& r) { r.setMass(nan); }, "a mass that is not"},
        {"damping", [&](Rigidbody& r) { r.setLinearDamping(inf); }, "a damping that is not"},
        // Finite, but more than floats hold once it is a velocity: the step that overflows puts
        // the body back at rest.
        {"impulse past what floats hold", [&](Rigidbody& r) { r.addImpulse({3e38f, 0, 0}); }, "put back at rest"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Harness h(oneStepFrames());
        h.buildScene([&](Scene& s) {
            sceneio::setSettings(s, Json::parse(R"({"gravity": [0, 0, 0]})"));
            // The tiny mass is what makes the last case overflow: 3e38 is a valid float, but
            // divided by 0.001 kg it becomes 3e41, past the float limit of about 3.4e38.
            makeSphere(s, "Body", {0, 1, 0}, 0.5f)->addComponent<Rigidbody>()->setMass(0.001f);
        });
        auto* rb = h.get<Rigidbody>("Body");
        c.apply(*rb);
        // The same call is made twice on purpose: together with the count of 1 below, it shows
        // that a repeated mistake does not repeat the warning.
        c.apply(*rb);
        // Stepping gives a bad value that slipped into the simulation the chance to spread to the
        // transform, and it is also when the overflowing impulse gets noticed.
        h.step(5);
        Transform* t = h.find("Body")->transform();
        EXPECT_TRUE(math::isFinite(t->position()) && math::isFinite(t->rotation()));
        EXPECT_TRUE(math::isFinite(rb->velocity()) && math::isFinite(rb->angularVelocity()));
        EXPECT_TRUE(std::isfinite(rb->mass()) && std::isfinite(rb->linearDamping()));
        // The prefix is counted rather than the case's own text, so a second warning about
        // something else on this body would fail the test too.
        EXPECT_EQ(h.log().count("Rigidbody on 'Body': "), 1);
        EXPECT_TRUE(h.log().contains(c.warning)) << (h.log().lines().empty() ? "" : h.log().lines()[0].text);
    }
    // Sizes below nothing, from code, are taken as nothing, with a warning.
    Harness h(oneStepFrames());
    h.buildScene([&](Scene& s) { makeSphere(s, "Ball", {0, 1, 0}, 0.5f)->addComponent<Rigidbody>(); });
    h.get<SphereCollider>("Ball")->setRadius(-2);
    h.get<Rigidbody>("Ball")->setMass(-3);
    EXPECT_EQ(h.get<SphereCollider>("Ball")->radius(), 0);
    // A radius may become exactly 0, but a mass has to stay above it: velocity is impulse divided
    // by mass, so the clamp ends at a tiny positive value.
    EXPECT_GT(h.get<Rigidbody>("Ball")->mass(), 0);
    EXPECT_TRUE(h.log().contains("SphereCollider on 'Ball': a negative radius is taken as 0 (said once)"));
    EXPECT_TRUE(h.log().contains("Rigidbody on 'Ball': a mass of -3.000000 kg is taken as 0.000001 kg"));
}

// Three balls under a weak gravity of 2 m/s² separate the settings: one has damping without
// gravity, one has gravity alone, and one has neither and must not move. All are checked after the
// same 50 steps, or one second.
TEST(Rigidbody, DampingAndGravityFollowTheirSettings) {
    Harness h(oneStepFrames());
    h.buildScene([](Scene& s) {
        sceneio::setSettings(s, Json::parse(R"({"gravity": [0, -2, 0]})"));
        auto* damped = makeSphere(s, "Damped", {0, 10, 0}, 0.5f)->addComponent<Rigidbody>();
        damped->setUseGravity(false);
        damped->setLinearDamping(2);
        makeSphere(s, "Falling", {5, 10, 0}, 0.5f)->addComponent<Rigidbody>();
        auto* floating = makeSphere(s, "Floating", {10, 10, 0}, 0.5f)->addComponent<Rigidbody>();
        floating->setUseGravity(false);
    });
    // With gravity off, damping is the only thing that changes this speed. After 50 divisions by
    // 1.04, the 10 m/s have shrunk to about 1.41 m/s.
    h.get<Rigidbody>("Damped")->setVelocity({10, 0, 0});
    h.step(50);
    // Each step divides the velocity by 1 + 2 × 0.02.
    EXPECT_NEAR(h.get<Rigidbody>("Damped")->velocity().x, 10 * std::pow(1 / 1.04f, 50), 1e-3);
    EXPECT_NEAR(h.get<Rigidbody>("Falling")->velocity().y, -2, 1e-4);
    EXPECT_NEAR(Physics::gravity().y, -2, 0);
    // The tolerance is 0: with no gravity and no push, the ball may not drift by even a rounding
    // error.
    expectNear(h.find("Floating")->transform()->position(), {10, 10, 0}, 0);
}

// The same shot is fired with and without swept collision. The discrete run must pass through the
// wall, which proves that the setup really needs the sweep; without it the continuous run would
// prove little.
TEST(Rigidbody, ContinuousCollisionStopsSmallFastBodiesAtThinWalls) {
    for (bool continuous : {false, true}) {
        SCOPED_TRACE(continuous ? "continuous" : "discrete");
        Harness h(oneStepFrames());
        h.buildScene([&](Scene& s) {
            sceneio::setSettings(s, Json::parse(R"({"gravity": [0, 0, 0]})"));
            // The wall fills z from 2.95 to 3.05. At 2 m a step the ball stands at 0, 2 and 4, and
            // with a radius of 0.05 it overlaps the wall at none of these, so checks at the end
            // positions alone miss it.
            makeBox(s, "Wall", {0, 0, 3}, {4, 4, 0.1f});
            auto* rb = makeSphere(s, "Bullet", {0, 0, 0}, 0.05f)->addComponent<Rigidbody>();
            rb->setContinuousCollision(continuous);
        });
        h.get<Rigidbody>("Bullet")->setVelocity({0, 0, 100});  // 2 m a step
        h.step(10);
        float z = h.find("Bullet")->transform()->position().z;
        if (continuous) EXPECT_LT(z, 3.0f);
        else EXPECT_GT(z, 3.5f);
    }
}

// Height and centre have to change together before each step. With the pivot 1 m above the floor,
// the bottom of the capsule lies at 1 + centre - height / 2, and the formula used here keeps that
// at 0 for every height.
TEST(Rigidbody, ACapsuleCrouchesAndStandsWithoutFallingOrTouchingDownAgain) {
    Harness h(oneStepFrames());
    h.buildScene([](Scene& s) {
        makeFloor(s);
        GameObject* player = makeCapsule(s, "Player", {0, 1, 0}, 0.4f, 2);
        auto* rb = player->addComponent<Rigidbody>();
        // Without frozen rotation the capsule could tip over, and the ray from above would no
        // longer measure its standing height.
        rb->setConstraints(RigidbodyConstraints::FreezeRotation);
        player->addComponent<ContactRecorder>();
    });
    auto* capsule = h.get<CapsuleCollider>("Player");
    auto* recorder = h.get<ContactRecorder>("Player");
    h.step(25);
    // The landing contact has to be counted before crouching starts, because the last check
    // expects that same single count at the end.
    ASSERT_EQ(recorder->count("Collision Floor"), 1);
    // Measures the height of the collision shape itself with a ray from 5 m straight down, so it
    // shows whether the physics world has taken over the new size and not merely whether the
    // component stored it.
    auto topAt = [&](float x) {
        RaycastHit hit;
        EXPECT_TRUE(Physics::raycast({x, 5, 0}, {0, -1, 0}, 10, hit));
        return hit.point.y;
    };
    EXPECT_NEAR(topAt(0), 2, 0.02f);

    // Eased down to 1 m with the bottom kept in place, then back up: the body neither drops
    // nor meets the floor a second time.
    for (int i = 0; i < 40; ++i) {
        // Each step closes a fifth of the remaining gap: 2, 1.8, 1.64 and so on. After 40 steps
        // the gap is 0.8^40, about 0.0001 m, well within the tolerance below.
        float height = capsule->height() + (1 - capsule->height()) * 0.2f;
        capsule->setHeight(height);
        // At height 1.8 the centre is -0.1, so the bottom is 1 - 0.1 - 0.9 = 0. At height 1 the
        // centre is -0.5 and the bottom is again 0.
        capsule->setCenter({0, (height - 2) * 0.5f, 0});
        h.step();
    }
    EXPECT_NEAR(topAt(0), 1, 0.02f);
    // The pivot stays at 1 m although the capsule is only 1 m tall; only the shape moves down
    // inside the object.
    EXPECT_NEAR(h.find("Player")->transform()->position().y, 1, 0.02f);
    for (int i = 0; i < 40; ++i) {
        float height = capsule->height() + (2 - capsule->height()) * 0.2f;
        capsule->setHeight(height);
        capsule->setCenter({0, (height - 2) * 0.5f, 0});
        h.step();
    }
    EXPECT_NEAR(topAt(0), 2, 0.02f);
    EXPECT_NEAR(h.find("Player")->transform()->position().y, 1, 0.02f);
    EXPECT_EQ(recorder->count("Collision Floor"), 1);
}

// Follows one object through three states: a plain child without physics, a dynamic body assembled
// after the simulation has started, and a collider left alone once its body is destroyed.
TEST(Rigidbody, ABodyAddedAtRunTimeTakesTheCollidersAlreadyThere) {
    Harness h(oneStepFrames());
    h.buildScene([](Scene& s) {
        makeFloor(s);
        GameObject* player = s.createObject("Player");
        player->transform()->setPosition({0, 1.6f, 0});
        s.createObject("Camera", player->transform());
    });
    h.step();
    // The camera is set free and given a small body of its own, as the death sequence does.
    GameObject* camera = h.find("Player/Camera");
    camera->transform()->detach();
    // The collider is added before the body exists, so the new Rigidbody has to pick up a shape
    // that is already in the world.
    camera->addComponent<SphereCollider>()->setRadius(0.2f);
    auto* rb = camera->addComponent<Rigidbody>();
    rb->setMass(5);
    rb->setLinearDamping(2);
    rb->setAngularDamping(5);
    // The impulse is (0, 0.5, -2); divided by the 5 kg set above, it gives -0.4 m/s along z. The
    // mass therefore has to be set before the impulse.
    rb->addImpulse(Vec3(0, 0.5f, 0) - camera->transform()->forward() * 2.0f);
    EXPECT_NEAR(rb->velocity().z, -0.4f, 1e-5);
    h.run(3);
    // Resting height equals the radius of 0.2, which shows that the body uses the existing sphere;
    // without a shape it would have gone through the floor.
    EXPECT_NEAR(camera->transform()->position().y, 0.2f, 0.02f);
    EXPECT_LT(camera->transform()->position().z, -0.05f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(camera->transform()->position() + Vec3(0, 3, 0), {0, -1, 0}, 5, hit));
    // The ray would also report a hit on the floor, so comparing the collider is what proves that
    // the sphere is where its transform says.
    EXPECT_EQ(hit.collider, camera->getComponent<SphereCollider>());

    // Without its body the collider is static again where the body left it.
    h.scene().destroy(rb);
    // From here on rb must not be used, since its component has been destroyed. The steps give the
    // world time to go on without the body before the ray is cast again.
    h.step(20);
    ASSERT_TRUE(Physics::raycast(camera->transform()->position() + Vec3(0, 3, 0), {0, -1, 0}, 5, hit));
    EXPECT_EQ(hit.collider, camera->getComponent<SphereCollider>());
    EXPECT_EQ(hit.collider->attachedRigidbody(), nullptr);
}

// A box and a sphere on a child object form one body. The test checks that both carry its weight,
// that a hit on the child still leads to the body above, and that the child keeps its own layer.
TEST(Rigidbody, CollidersOnChildrenMoveWithTheBodyAbove) {
    Harness h(oneStepFrames());
    h.buildScene([](Scene& s) {
        makeFloor(s);
        GameObject* body = makeBox(s, "Body", {0, 3, 0}, {1, 1, 1});
        body->addComponent<Rigidbody>()->setConstraints(RigidbodyConstraints::FreezeRotation);
        GameObject* arm = s.createObject("Arm", body->transform());
        // The sphere's radius of 0.5 equals half the box's height, so at the same pivot height
        // both shapes touch the floor together. If the child's shape were left behind, the ray at
        // x = 2 would not find it at 1 m.
        arm->transform()->setLocalPosition({2, 0, 0});
        arm->setLayer(7);
        arm->addComponent<SphereCollider>()->setRadius(0.5f);
    });
    h.run(2);
    // Resting on both shapes, the pivot half a metre above the floor.
    EXPECT_NEAR(h.find("Body")->transform()->position().y, 0.5f, 0.02f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({2, 5, 0}, {0, -1, 0}, 10, hit));
    // The hit names the child that owns the shape, while the rigidbody is the parent's; code that
    // handles hits has to keep the two apart.
    EXPECT_EQ(hit.gameObject()->name(), "Arm");
    EXPECT_EQ(hit.rigidbody(), h.get<Rigidbody>("Body"));
    EXPECT_NEAR(hit.point.y, 1.0f, 0.02f);
    // Each shape answers rays on its own object's layer.
    ASSERT_TRUE(Physics::raycast({2, 5, 0}, {0, -1, 0}, 10, hit, LayerMask::of(0)));
    // With only layer 0 in the mask, the ray passes through the arm on layer 7 and reaches the
    // floor beneath it, although both shapes of the body move as one.
    EXPECT_EQ(hit.gameObject()->name(), "Floor");
}

TEST(Rigidbody, ABallJointHoldsItsAnchor) {
    Harness h(oneStepFrames());
    h.buildScene([](Scene& s) {
        // Two 1 m limbs: the upper hung from the world at (0, 5, 0), the lower from its end.
        GameObject* upper = makeBox(s, "Upper", {0.5f, 5, 0}, {1, 0.2f, 0.2f});
        // The box reaches from x = 0 to x = 1, so this local anchor is its left end at (0, 5, 0).
        // With connectedBody left unset, the joint holds that end to a fixed point in the world.
        upper->addComponent<BallJoint>()->anchor = {-0.5f, 0, 0};
        GameObject* lower = makeBox(s, "Lower", {1.5f, 5, 0}, {1, 0.2f, 0.2f});
        auto* joint = lower->addComponent<BallJoint>();
        // The lower limb's left end lies at 1.5 - 0.5 = 1, exactly where the upper one ends, so
        // the joint starts without any stretch to pull together.
        joint->anchor = {-0.5f, 0, 0};
        joint->connectedBody = upper->getComponent<Rigidbody>();
    });
    Transform* upper = h.find("Upper")->transform();
    Transform* lower = h.find("Lower")->transform();
    // The largest gaps are kept over all 150 steps, because a joint stretches most in mid-swing
    // and a check at the end alone would miss that.
    float lowest = 5, worstWorld = 0, worstLink = 0;
    for (int i = 0; i < 150; ++i) {
        h.step();
        worstWorld = std::max(worstWorld, math::distance(upper->transformPoint({-0.5f, 0, 0}), {0, 5, 0}));
        worstLink = std::max(worstLink, math::distance(lower->transformPoint({-0.5f, 0, 0}),
                                                       upper->transformPoint({0.5f, 0, 0})));
        // Both limbs start level at 5 m. Coming below 4 m requires the lower limb to swing down,
        // so joints that held by locking everything stiff would fail.
        lowest = std::min(lowest, lower->position().y);
    }
    // The solver lets a whipping limb stretch a few centimetres; without the joints they part by metres.
    EXPECT_LT(worstWorld, 0.03f);
    EXPECT_LT(worstLink, 0.06f);
    EXPECT_LT(lowest, 4.0f);  // it swung down, the limbs folding freely
}

// Runs both settings, so the resting case shows that the ball would land if the pair of layers
// were not ignored.
TEST(Rigidbody, TheLayerMatrixDecidesWhatCollides) {
    for (bool ignore : {false, true}) {
        SCOPED_TRACE(ignore ? "ignored" : "colliding");
        Harness h(oneStepFrames());
        h.buildScene([](Scene& s) {
            makeFloor(s);
            GameObject* ball = makeSphere(s, "Ball", {0, 2, 0}, 0.5f);
            ball->setLayer(8);
            ball->addComponent<Rigidbody>();
        });
        Physics::ignoreLayerCollision(0, 8, ignore);
        // Set as (0, 8) and read as (8, 0): the order of the two layers must make no difference.
        EXPECT_EQ(Physics::getIgnoreLayerCollision(8, 0), ignore);
        h.run(2);
        float y = h.find("Ball")->transform()->position().y;
        // Two seconds of free fall cover nearly 20 m, so a ball that ignores the floor ends far
        // below -5; one that collides rests at its radius of 0.5.
        if (ignore) EXPECT_LT(y, -5.0f);
        else EXPECT_NEAR(y, 0.5f, 0.02f);
    }
}

// A placement far away must not be taken for motion: about 10 m in one 0.02 s step would be close
// to 500 m/s, and the ball would receive that speed on contact. Both ways of having an immovable
// block are covered, with a kinematic body and without any body.
TEST(Rigidbody, AKinematicBodyPlacedFarAwayDoesNotFlingWhatItLandsAgainst) {
    for (bool bodyless : {false, true}) {
        SCOPED_TRACE(bodyless ? "collider without a body" : "kinematic body");
        Harness h(oneStepFrames());
        h.buildScene([&](Scene& s) {
            makeFloor(s);
            GameObject* block = makeBox(s, "Block", {-10, 1, 0}, {1, 2, 1});
            if (!bodyless) block->addComponent<Rigidbody>()->setKinematic(true);
            makeSphere(s, "Ball", {0.9f, 0.5f, 0}, 0.5f)->addComponent<Rigidbody>();
        });
        Transform* block = h.find("Block")->transform();
        for (int i = 0; i < 5; ++i) {  // moving a little first, as a door does
            block->translate({0.01f, 0, 0}, Space::World);
            h.step();
        }
        // Put down overlapping the ball by a few centimetres, ten metres from where it was.
        block->setPosition({0, 1, 0});
        h.step(5);
        // The overlap may still push the ball out gently, so the limit allows a few metres per
        // second but nothing near the speed of the jump.
        EXPECT_LT(math::length(h.get<Rigidbody>("Ball")->velocity()), 3.0f);
    }
}

// The same motion is run twice, and index 0 of each array holds the lone mover while index 1 holds
// the one with company. The lone run is checked against the expected numbers, then the two runs
// against each other for equality.
TEST(Rigidbody, AKinematicBodyHasTheVelocityOfItsMotion) {
    // Alone, nothing meets it and its velocity is worked out only when read; beside a dynamic
    // body it is worked out every step. Both are Bullet's, to the bit.
    auto run = [](bool alone, Vec3& velocity, Vec3& angular, Vec3& still) {
        Harness h(oneStepFrames());
        h.buildScene([alone](Scene& s) {
            sceneio::setSettings(s, Json::parse(R"({"gravity": [0, 0, 0]})"));
            makeSphere(s, "Mover", {0, 0, 0}, 0.5f)->addComponent<Rigidbody>()->setKinematic(true);
            // A dynamic body 50 m away changes how the mover's velocity is obtained without ever
            // touching it, so any difference between the runs comes from that alone.
            if (!alone) makeSphere(s, "Far", {0, 0, 50}, 0.5f)->addComponent<Rigidbody>();
        });
        Transform* t = h.find("Mover")->transform();
        for (int i = 0; i < 10; ++i) {
            // Per step of 0.02 s, 0.05 m makes 2.5 m/s and one degree makes 50 degrees, or about
            // 0.87 rad, per second.
            t->translate({0.05f, 0, 0}, Space::World);
            t->rotate({0, 1, 0}, 1, Space::World);
            h.step();
        }
        velocity = h.get<Rigidbody>("Mover")->velocity();
        angular = h.get<Rigidbody>("Mover")->angularVelocity();
        h.step(3);  // standing still: it sleeps
        still = h.get<Rigidbody>("Mover")->velocity();
    };
    Vec3 v[2], w[2], still[2];
    run(true, v[0], w[0], still[0]);
    run(false, v[1], w[1], still[1]);
    expectNear(v[0], {0.05f / Time::kFixedDeltaTime, 0, 0}, 1e-3f);
    expectNear(w[0], {0, glm::radians(1.0f) / Time::kFixedDeltaTime, 0}, 1e-3f);
    expectNear(still[0], Vec3(0), 1e-6f);
    // Exact equality is intended: a tolerance here would let the two ways of working out the
    // velocity drift apart unnoticed.
    EXPECT_EQ(v[0], v[1]);
    EXPECT_EQ(w[0], w[1]);
    EXPECT_EQ(still[0], still[1]);
}

// The door has no Rigidbody and is moved through its transform alone. Its shape must follow each
// move, both for the ball it pushes and for the rays cast at it.
TEST(Rigidbody, AStaticColliderMovedByCodeIsWhereItsTransformIs) {
    Harness h(oneStepFrames());
    h.buildScene([](Scene& s) {
        makeFloor(s);
        makeBox(s, "Door", {0, 1, 5}, {2, 2, 0.2f});
        makeSphere(s, "Ball", {0, 0.5f, 3}, 0.5f)->addComponent<Rigidbody>();
    });
    h.step();
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({0, 1, 0}, {0, 0, 1}, 10, hit, LayerMask::defaultRaycast()));
    EXPECT_EQ(hit.gameObject()->name(), "Ball");
    // The door slides toward the ball and pushes it.
    Transform* door = h.find("Door")->transform();
    // The door covers 50 × 0.05 = 2.5 m, from z = 5 to 2.5. Its front face meets the ball at 3.5
    // after 28 steps and pushes it for the rest of the way.
    for (int i = 0; i < 50; ++i) {
        door->translate({0, 0, -0.05f}, Space::World);
        h.step();
    }
    EXPECT_NEAR(door->position().z, 2.5f, 1e-4);
    // The front face ends at 2.4, so a ball of radius 0.5 that was really pushed has its centre at
    // about 1.9 or less.
    EXPECT_LT(h.find("Ball")->transform()->position().z, 2.0f);
    // At a height of 1.8 the ray clears the ball, whose top is at 1 m, and meets the door's front
    // face at 2.5 - 0.1 = 2.4.
    ASSERT_TRUE(Physics::raycast({0, 1.8f, 0}, {0, 0, 1}, 10, hit));
    EXPECT_EQ(hit.gameObject()->name(), "Door");
    EXPECT_NEAR(hit.distance, 2.4f, 1e-3);
}

}  // namespace
}  // namespace sb::test
