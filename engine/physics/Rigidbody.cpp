/*
 * Keeps a body's settings in plain fields and carries each change over to the scene's physics
 * world. Setters store the value first and then notify the world, so a body that is switched off
 * can still be configured. Velocities, impulses and sleep state go straight to the Bullet body,
 * which bodyOf() fetches after bringing the world up to date. Moves are left as requests on the
 * shared WorldObject until a physics step. OnEnable connects the component to the world and
 * OnDisable cuts the link; between them `object_` may still be null, so code here checks it.
 */
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsWorld.h"

namespace sb {

static ComponentType<Rigidbody> registration("Rigidbody");

using namespace physics_detail;

namespace {
struct ConstraintName {
    const char* name;
    RigidbodyConstraints value;
};
// Both reading and writing use this table, and its order is the order of the names in a written
// list.
constexpr ConstraintName kSingle[] = {
    {"FreezePositionX", RigidbodyConstraints::FreezePositionX}, {"FreezePositionY", RigidbodyConstraints::FreezePositionY},
    {"FreezePositionZ", RigidbodyConstraints::FreezePositionZ}, {"FreezeRotationX", RigidbodyConstraints::FreezeRotationX},
    {"FreezeRotationY", RigidbodyConstraints::FreezeRotationY}, {"FreezeRotationZ", RigidbodyConstraints::FreezeRotationZ},
};
// Shorthands accepted only when reading; write() spells a group out as its single axes.
constexpr ConstraintName kGroups[] = {
    {"None", RigidbodyConstraints::None},
    {"FreezePosition", RigidbodyConstraints::FreezePosition},
    {"FreezeRotation", RigidbodyConstraints::FreezeRotation},
    {"FreezeAll", RigidbodyConstraints::FreezeAll},
};

// The Bullet body, when the body is in a world and built.
btRigidBody* bodyOf(PhysicsWorld* world, WorldObject* object) {
    if (!world || !object) return nullptr;
    // The body may still be waiting to be built or rebuilt, so the flush has to come before the
    // checks below. Even a const getter such as velocity() can therefore cause that work.
    world->flush();
    if (!object->body || !object->inWorld) return nullptr;
    settleVelocity(*object);
    return object->body.get();
}
}  // namespace

// FreezeRotation (0x38) comes out as its three axis names, and None as an empty list.
Json FieldTraits<RigidbodyConstraints>::write(RigidbodyConstraints c) {
    Json out = Json::array();
    for (auto& n : kSingle)
        if (any(c & n.value)) out.push_back(n.name);
    return out;
}

void FieldTraits<RigidbodyConstraints>::read(RigidbodyConstraints& c, const Json& j, ReadContext& ctx) {
    if (!j.is_array()) ctx.fail("expected a list of constraint names, got " + jsonKindName(j));
    // Starts from nothing, so the list replaces the old constraints instead of adding to them.
    // Names are combined with OR, which makes repeats and overlaps harmless: ["FreezePosition",
    // "FreezeRotationY"] gives 0x7 | 0x10 = 0x17. An empty list frees all axes.
    RigidbodyConstraints out = RigidbodyConstraints::None;
    for (auto& e : j) {
        if (!e.is_string()) ctx.fail("expected a constraint name, got " + jsonKindName(e));
        std::string name = e.get<std::string>();
        bool found = false;
        for (auto& n : kSingle)
            if (name == n.name) out = out | n.value, found = true;
        for (auto& n : kGroups)
            if (name == n.name) out = out | n.value, found = true;
        if (!found)
            ctx.fail("unknown constraint \"" + name +
                     "\" (FreezePositionX/Y/Z, FreezeRotationX/Y/Z, FreezePosition, FreezeRotation, FreezeAll, None)");
    }
    c = out;
}

void Rigidbody::describe(TypeBuilder<Rigidbody>& t) {
    // The properties are bound to the setters, not the fields, so values arriving this way meet
    // the same checks as values from code.
    t.property("mass", &Rigidbody::mass, &Rigidbody::setMass).tooltip("Kilograms.").range(0.001f, 1e6f);
    t.property("linearDamping", &Rigidbody::linearDamping, &Rigidbody::setLinearDamping)
        .tooltip("Slows the body down: each step divides its velocity by 1 + damping × step.")
        .range(0, 1000);
    t.property("angularDamping", &Rigidbody::angularDamping, &Rigidbody::setAngularDamping).range(0, 1000);
    t.property("useGravity", &Rigidbody::useGravity, &Rigidbody::setUseGravity);
    t.property("isKinematic", &Rigidbody::isKinematic, &Rigidbody::setKinematic)
        .tooltip("Moved by its transform, not by forces; pushes what it meets.");
    t.property("constraints", &Rigidbody::constraints, &Rigidbody::setConstraints);
    t.property("continuousCollision", &Rigidbody::continuousCollision, &Rigidbody::setContinuousCollision)
        .tooltip("For small fast bodies that would otherwise pass through walls.");
    t.stateFn("velocity", [](const Rigidbody& r) { return r.velocity(); });
    t.stateFn("angularVelocity", [](const Rigidbody& r) { return r.angularVelocity(); });
}

void Rigidbody::settingsChanged() {
    // Without a world the new value simply stays in its field.
    if (world_) world_->bodySettingsChanged(this);
}

// Code may hand a body any number; one that is not finite would make its pose NaN at the next
// step, so it is refused, with one warning per body.
bool Rigidbody::takes(bool finite, const char* what) {
    if (finite) return true;
    warnOnce(std::string(what) + " that is not a finite number was ignored");
    return false;
}

void Rigidbody::setMass(float mass) {
    // A refused value leaves the old mass in place, whereas zero or a negative one is raised to
    // the floor below.
    if (!takes(std::isfinite(mass), "a mass")) return;
    constexpr float kLeast = 1e-6f;  // a body of no mass would be static to Bullet
    if (mass < kLeast) warnOnce("a mass of " + std::to_string(mass) + " kg is taken as 0.000001 kg");
    mass_ = std::max(mass, kLeast);
    settingsChanged();
}

void Rigidbody::setLinearDamping(float damping) {
    if (!takes(std::isfinite(damping), "a damping")) return;
    // Negative damping would speed the body up, so it becomes 0, without a warning.
    linearDamping_ = std::max(0.0f, damping);
    settingsChanged();
}

void Rigidbody::setAngularDamping(float damping) {
    if (!takes(std::isfinite(damping), "a damping")) return;
    angularDamping_ = std::max(0.0f, damping);
    settingsChanged();
}

void Rigidbody::setUseGravity(bool use) {
    useGravity_ = use;
    settingsChanged();
}

void Rigidbody::setKinematic(bool kinematic) {
    // Setting the same value again must not mark the object for a rebuild.
    if (kinematic == isKinematic_) return;
    isKinematic_ = kinematic;
    if (world_) world_->bodyKinematicChanged(this);
}

void Rigidbody::setConstraints(RigidbodyConstraints constraints) {
    // Drops bits outside the six axes.
    constraints_ = constraints & RigidbodyConstraints::FreezeAll;
    // Has to precede the velocity change below, which relies on the body's factors matching the
    // new constraints.
    settingsChanged();
    // Frozen axes stop at once.
    if (btRigidBody* b = bodyOf(world_, object_); b && !isKinematic_) {
        // A factor is 0 on a frozen axis and 1 on a free one: with X frozen, a velocity of (3, -2,
        // 0) becomes (0, -2, 0).
        b->setLinearVelocity(b->getLinearVelocity() * b->getLinearFactor());
        b->setAngularVelocity(b->getAngularVelocity() * b->getAngularFactor());
    }
}

void Rigidbody::setContinuousCollision(bool continuous) {
    continuousCollision_ = continuous;
    settingsChanged();
}

Vec3 Rigidbody::velocity() const {
    // Bullet's value wins once the body is built, since the field holds only what was last stored
    // there.
    if (btRigidBody* b = bodyOf(world_, object_)) return fromBt(b->getLinearVelocity());
    return velocity_;
}

void Rigidbody::setVelocity(const Vec3& velocity) {
    if (isKinematic_ || !takes(math::isFinite(velocity), "a velocity")) return;  // a kinematic body's velocity comes from its motion
    // Stored even when no body is built, so the velocity isn't lost. The field takes the full
    // vector; frozen axes are removed only from what Bullet receives.
    velocity_ = velocity;
    if (btRigidBody* b = bodyOf(world_, object_)) {
        b->setLinearVelocity(toBt(velocity) * b->getLinearFactor());
        // Setting a velocity doesn't wake a Bullet body, and a sleeping one isn't moved.
        b->activate(true);
    }
}

Vec3 Rigidbody::angularVelocity() const {
    if (btRigidBody* b = bodyOf(world_, object_)) return fromBt(b->getAngularVelocity());
    return angularVelocity_;
}

void Rigidbody::setAngularVelocity(const Vec3& velocity) {
    if (isKinematic_ || !takes(math::isFinite(velocity), "an angular velocity")) return;
    angularVelocity_ = velocity;
    if (btRigidBody* b = bodyOf(world_, object_)) {
        // As for the linear velocity, axes frozen against turning get none.
        b->setAngularVelocity(toBt(velocity) * b->getAngularFactor());
        b->activate(true);
    }
}

void Rigidbody::addImpulse(const Vec3& impulse) {
    if (isKinematic_ || !takes(math::isFinite(impulse), "an impulse")) return;
    // Unlike a velocity, an impulse is not stored: without a built body it is dropped. Bullet
    // divides it by the mass, so 6 kg·m/s on a 2 kg body adds 3 m/s.
    if (btRigidBody* b = bodyOf(world_, object_)) {
        b->applyCentralImpulse(toBt(impulse));
        b->activate(true);
    }
}

void Rigidbody::addImpulseAtPosition(const Vec3& impulse, const Vec3& worldPoint) {
    if (isKinematic_ || !takes(math::isFinite(impulse) && math::isFinite(worldPoint), "an impulse")) return;
    if (btRigidBody* b = bodyOf(world_, object_)) {
        // Bullet wants the point relative to the centre of mass. An impulse of (0, 2, 0) at an
        // offset of (1, 0, 0) also gives a turning impulse of (0, 0, 2).
        b->applyImpulse(toBt(impulse), toBt(worldPoint) - b->getCenterOfMassPosition());
        b->activate(true);
    }
}

void Rigidbody::addTorqueImpulse(const Vec3& torqueImpulse) {
    if (isKinematic_ || !takes(math::isFinite(torqueImpulse), "a torque impulse")) return;
    if (btRigidBody* b = bodyOf(world_, object_)) {
        // The resulting spin depends on the body's inertia, so its shape counts as well as its
        // mass.
        b->applyTorqueImpulse(toBt(torqueImpulse));
        b->activate(true);
    }
}

void Rigidbody::movePosition(const Vec3& position) {
    if (!takes(math::isFinite(position), "a position")) return;
    // With no object there is no step to carry out the request, so the transform is set at once.
    if (!object_) {
        transform()->setPosition(position);
        return;
    }
    // A second call before the step overwrites the first. Position and rotation have separate
    // flags, so one can be requested without the other.
    object_->movePosition = position;
    object_->movePositionPending = true;
}

void Rigidbody::moveRotation(const Quat& rotation) {
    // Normalizing first lets the check below catch infinite components too, as they turn into NaN.
    // GLM turns a zero quaternion into the identity, which passes.
    Quat q = glm::normalize(rotation);
    if (!takes(math::isFinite(q), "a rotation")) return;
    if (!object_) {
        transform()->setRotation(q);
        return;
    }
    object_->moveRotation = q;
    object_->moveRotationPending = true;
}

Vec3 Rigidbody::position() const { return transform()->position(); }

Quat Rigidbody::rotation() const { return transform()->rotation(); }

Vec3 Rigidbody::worldCenterOfMass() const {
    if (btRigidBody* b = bodyOf(world_, object_)) return fromBt(b->getCenterOfMassPosition());
    // Without a built body the object's own position stands in, which can differ from the centre
    // of its colliders.
    return transform()->position();
}

bool Rigidbody::isSleeping() const {
    btRigidBody* b = bodyOf(world_, object_);
    // Kinematic bodies never count as sleeping here, even when Bullet has them at rest; nor does a
    // body that isn't built.
    return b && !isKinematic_ && !b->isActive();
}

void Rigidbody::wakeUp() {
    if (btRigidBody* b = bodyOf(world_, object_)) b->activate(true);
}

void Rigidbody::OnEnable() {
    world_ = &scene()->system<PhysicsWorld>();
    // Ignored by the world while its scene unloads, which leaves `world_` set without a
    // registration.
    world_->bodyEnabled(this);
}

void Rigidbody::OnDisable() {
    // The world is told before the pointer is cleared. From then on setters only change the
    // fields.
    if (world_) world_->bodyDisabled(this);
    world_ = nullptr;
}

}  // namespace sb
