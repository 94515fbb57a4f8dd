// The physics world of a scene: set-up, the scene's gravity setting and the calls of the
// components. The work is done by PhysicsWorld::Impl, in one file per concern (see
// PhysicsWorldImpl.h).
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/data/SceneFile.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"

namespace sb {

// Being a static object, this is constructed before main starts, and the registration needs no
// call from elsewhere.
static SceneSystemType<PhysicsWorld> registration(100);

using namespace physics_detail;

namespace physics_detail {

// The body takes precedence over the colliders, since a collider may sit on a descendant of the
// body's object. An object without a body answers with its first collider's owner, and one with
// neither gives null, so callers must check.
GameObject* WorldObject::owner() const {
    if (rigidbody) return rigidbody->gameObject();
    return colliders.empty() ? nullptr : colliders[0]->gameObject();
}

// Bullet multiplies a velocity by (1 - d)^dt each step, so d is solved from (1 - d)^dt = 1 / (1 +
// k × dt). With k = 5 and a step of 0.02 s, for instance, d = 1 - 1.1^-50, about 0.9915, and
// Bullet's factor comes out as 1 / 1.1, about 0.909.
float bulletDamping(float k) {
    // Written as a negation so that NaN, like zero and negative values, gives no damping.
    if (!(k > 0)) return 0;
    const float dt = Time::kFixedDeltaTime;
    return std::clamp(1.0f - std::pow(1.0f + k * dt, -1.0f / dt), 0.0f, 1.0f);
}

}  // namespace physics_detail

namespace {

// Past a hundred times the Earth's, a body falls through a floor in one step; far past it, its
// position is no longer a number.
constexpr double kMaxGravity = 1000;

bool isGravity(const Json& g) {
    bool ok = g.is_array() && g.size() == 3;
    // The order of the tests matters: `ok` stops the loop before a non-array is indexed, and
    // is_number() guards get(), which throws on other kinds. [0, -1500, 0] fails at i = 1. A NaN
    // fails too, as its comparison is false.
    for (size_t i = 0; ok && i < 3; ++i) ok = g[i].is_number() && std::fabs(g[i].get<double>()) <= kMaxGravity;
    return ok;
}
// An empty string means the value is accepted; any other result is the message to show. It uses
// the same test as readSettings, so the two can't disagree about what is valid.
sceneio::SettingDeclaration gravitySetting("gravity", [](const Json& g) {
    return isGravity(g) ? std::string()
                        : "\"gravity\" must be [x, y, z], each from -1000 to 1000 m/s², got " + g.dump();
});

}  // namespace

PhysicsWorld::Impl::Impl(PhysicsWorld& s) : self(s) {
    // All bits set: every layer meets every other until setLayersCollide says otherwise.
    layerMasks.fill(0xFFFFFFFFu);
    filter.impl = this;
    world.getPairCache()->setOverlapFilterCallback(&filter);
    world.setGravity(btVector3(0, kDefaultGravityY, 0));
    // Only what is awake gets its broadphase box updated: static colliders never move (one that
    // code moves becomes a kinematic proxy), and kinematic objects sleep while they stand still.
    world.setForceUpdateAllAabbs(false);
}

// The vectors of joints and objects are declared after `world`, so they are destroyed before it.
// Without this clean-up Bullet's world would still list freed bodies and constraints when its own
// destructor runs. Constraints go first because they refer to the bodies.
PhysicsWorld::Impl::~Impl() {
    for (auto& j : joints)
        if (j->constraint) world.removeConstraint(j->constraint.get());
    for (auto& o : objects)
        if (o->inWorld) world.removeRigidBody(o->body.get());
}

void PhysicsWorld::Impl::readSettings() {
    // Set before anything can return early, so a missing or bad value is looked up, and reported,
    // only once.
    settingsRead = true;
    const Json& settings = sceneio::settings(self.scene());
    if (!settings.is_object() || !settings.contains("gravity")) return;
    const Json& g = settings["gravity"];
    if (!isGravity(g)) {
        std::string file = self.scene().file().empty() ? self.scene().name() : self.scene().file();
        Log::error(file + ": settings: \"gravity\" must be [x, y, z], each from -1000 to 1000 m/s²; using (0, -9.81, 0)");
        return;
    }
    // The value is kept twice: gravity() answers from this field, Bullet from its own copy. Change
    // both together.
    gravity = Vec3(g[0].get<float>(), g[1].get<float>(), g[2].get<float>());
    world.setGravity(toBt(gravity));
}

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>(*this)) {}
// Defined here because unique_ptr needs the complete Impl to delete it, and the public header only
// declares it.
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::physicsStep(float dt) {
    simulate(dt);
    sendEvents();
}

void PhysicsWorld::sceneUnloading() { impl_->unloading = true; }

void PhysicsWorld::simulate(float dt) { impl_->simulate(dt); }
void PhysicsWorld::sendEvents() { impl_->sendEvents(); }
void PhysicsWorld::flush() { impl_->flush(); }

// Not const, because the first call reads the scene's setting.
Vec3 PhysicsWorld::gravity() {
    if (!impl_->settingsRead) impl_->readSettings();
    return impl_->gravity;
}

void PhysicsWorld::setLayersCollide(int a, int b, bool collide) { impl_->setLayersCollide(a, b, collide); }

bool PhysicsWorld::layersCollide(int a, int b) const { return impl_->layersCollide(a, b); }

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit* hit,
                           LayerMask mask, QueryTriggers triggers) {
    return impl_->raycast(origin, direction, maxDistance, hit, mask, triggers);
}

bool PhysicsWorld::sphereCast(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                              RaycastHit* hit, LayerMask mask, QueryTriggers triggers) {
    return impl_->sphereCast(origin, radius, direction, maxDistance, hit, mask, triggers);
}

void PhysicsWorld::colliderEnabled(Collider* c) { impl_->colliderEnabled(c); }
void PhysicsWorld::colliderDisabled(Collider* c) { impl_->colliderDisabled(c); }

void PhysicsWorld::colliderShapeChanged(Collider* c) {
    // A collider without an owner belongs to no object yet, so there is no shape to replace.
    if (c->owner_) impl_->markDirty(c->owner_);
}

void PhysicsWorld::colliderFrictionChanged(Collider* c) {
    WorldObject* o = c->owner_;
    // A Bullet body has a single friction, and the first collider's stands for the whole object.
    // With colliders {A, B}, a change on B alters nothing here.
    if (o && o->body && (o->colliders.empty() || o->colliders[0] == c)) o->body->setFriction(c->friction());
}

void PhysicsWorld::bodyEnabled(Rigidbody* b) {
    // Bodies switched on while the scene unloads are not registered; switching off is still passed
    // on below.
    if (!impl_->unloading) impl_->bodyEnabled(b);
}
void PhysicsWorld::bodyDisabled(Rigidbody* b) { impl_->bodyDisabled(b); }

void PhysicsWorld::bodyKinematicChanged(Rigidbody* b) {
    if (b->object_) impl_->markDirty(b->object_);
}

void PhysicsWorld::bodySettingsChanged(Rigidbody* b) {
    WorldObject* o = b->object_;
    if (!o || !o->body || !o->inWorld) return;
    impl_->applyBodySettings(o);
    // A sleeping body would not react to, say, gravity being switched on. The forced activate()
    // also wakes kinematic bodies, hence the test.
    if (o->dynamic) o->body->activate(true);
}

void PhysicsWorld::jointEnabled(BallJoint* j) { impl_->jointEnabled(j); }
void PhysicsWorld::jointDisabled(BallJoint* j) { impl_->jointDisabled(j); }

}  // namespace sb
