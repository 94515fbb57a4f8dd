#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/data/SceneFile.h"
#include "engine/physics/BallJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/RayShapes.h"
#include "engine/physics/Rigidbody.h"

namespace sb {

static SceneSystemType<PhysicsWorld> registration(100);

using namespace physics_detail;

namespace physics_detail {

GameObject* WorldObject::owner() const {
    if (rigidbody) return rigidbody->gameObject();
    return colliders.empty() ? nullptr : colliders[0]->gameObject();
}

float bulletDamping(float k) {
    if (!(k > 0)) return 0;
    const float dt = Time::kFixedDeltaTime;
    return std::clamp(1.0f - std::pow(1.0f + k * dt, -1.0f / dt), 0.0f, 1.0f);
}

}  // namespace physics_detail

namespace {

bool isGravity(const Json& g) {
    bool ok = g.is_array() && g.size() == 3;
    for (size_t i = 0; ok && i < 3; ++i) ok = g[i].is_number() && std::isfinite(g[i].get<double>());
    return ok;
}
sceneio::SettingDeclaration gravitySetting("gravity", [](const Json& g) {
    return isGravity(g) ? std::string() : std::string("\"gravity\" must be [x, y, z]");
});

constexpr float kDefaultGravityY = -9.81f;
// Contacts closer than this keep a collision going once it has begun (Bullet keeps manifold
// points up to its breaking threshold; a resting body hovers around zero distance).
constexpr float kTouching = 0.0f;

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

Vec3 factorOf(RigidbodyConstraints c, RigidbodyConstraints x, RigidbodyConstraints y, RigidbodyConstraints z) {
    return Vec3(any(c & x) ? 0.0f : 1.0f, any(c & y) ? 0.0f : 1.0f, any(c & z) ? 0.0f : 1.0f);
}
Vec3 linearFactor(RigidbodyConstraints c) {
    return factorOf(c, RigidbodyConstraints::FreezePositionX, RigidbodyConstraints::FreezePositionY,
                    RigidbodyConstraints::FreezePositionZ);
}
Vec3 angularFactor(RigidbodyConstraints c) {
    return factorOf(c, RigidbodyConstraints::FreezeRotationX, RigidbodyConstraints::FreezeRotationY,
                    RigidbodyConstraints::FreezeRotationZ);
}

int depthOf(GameObject* o) {
    int d = 0;
    for (Transform* t = o->transform()->parent(); t; t = t->parent()) ++d;
    return d;
}

struct ShapeSpec {
    std::unique_ptr<btCollisionShape> shape;
    Vec3 position{0};  // relative to the owner's pivot, owner's rotated frame, scaled
    Quat rotation{1, 0, 0, 0};
};

std::unique_ptr<btCollisionShape> makeShape(const Collider& c, const Vec3& scale) {
    Vec3 h = c.scaledHalfExtents(scale);
    switch (c.shape()) {
        case Collider::Shape::Box: {
            auto box = std::make_unique<btBoxShape>(toBt(h));
            float smallest = std::min({h.x, h.y, h.z});
            box->setMargin(std::min(0.04f, smallest * 0.5f));
            return box;
        }
        case Collider::Shape::Sphere:
            return std::make_unique<btSphereShape>(h.x);
        case Collider::Shape::Capsule:
            return std::make_unique<btCapsuleShape>(h.x, std::max(0.0f, 2.0f * (h.y - h.x)));
    }
    return nullptr;
}

// A collider's place relative to an object's pivot, in that object's rotated frame.
void placeRelative(const Collider& c, GameObject* owner, Vec3& position, Quat& rotation) {
    Transform* ot = owner->transform();
    Transform* ct = c.transform();
    Quat inv = glm::inverse(ot->rotation());
    position = inv * (c.worldCenter() - ot->position());
    rotation = glm::normalize(inv * ct->rotation());
}

bool nearlyIdentity(const Quat& q) { return std::abs(std::abs(q.w) - 1.0f) < 1e-6f; }

// Every step's contact pair between two colliders, keyed by their serials (the smaller first).
struct ContactPair {
    uint64_t key = 0;
    Collider* a = nullptr;
    Collider* b = nullptr;
    uint64_t serialA = 0, serialB = 0;
    WorldObject* objectA = nullptr;
    WorldObject* objectB = nullptr;
    bool trigger = false;
    float distance = 0;
    Vec3 point{0};
    Vec3 normalTowardA{0};
};

enum class EventKind { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter };

struct Event {
    EventKind kind;
    ContactPair pair;
};

}  // namespace

struct PhysicsWorld::Impl {
    struct PairFilter : btOverlapFilterCallback {
        const Impl* impl = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            const WorldObject* a = objectOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
            const WorldObject* b = objectOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
            if (!a || !b || a->colliders.empty() || b->colliders.empty()) return false;
            if (a->trigger && b->trigger) return false;
            if (!a->dynamic && !b->dynamic) {
                // Without a dynamic body only a trigger meeting something that moves matters.
                if (!a->trigger && !b->trigger) return false;
                if (a->kind == Kind::Static && b->kind == Kind::Static) return false;
            }
            if (a->followedBody && (a->followedBody == b->rigidbody || a->followedBody == b->followedBody)) return false;
            if (b->followedBody && b->followedBody == a->rigidbody) return false;
            return impl->layersCollide(a->layer, b->layer);
        }
    };

    struct JointRecord {
        BallJoint* joint = nullptr;
        std::unique_ptr<btPoint2PointConstraint> constraint;
        WorldObject* a = nullptr;
        WorldObject* b = nullptr;
    };

    PhysicsWorld& self;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;

    std::vector<std::unique_ptr<WorldObject>> objects;
    std::vector<WorldObject*> dirty;
    std::vector<Collider*> pending;
    std::vector<std::unique_ptr<JointRecord>> joints;
    std::vector<WorldObject*> bodies;  // dynamic and kinematic bodies, parents before children
    bool bodyOrderDirty = true;
    std::array<uint32_t, 32> layerMasks;
    uint64_t nextSerial = 1;
    std::vector<uint64_t> departed;
    std::vector<ContactPair> previous, current, scratch;
    std::vector<Event> events;
    Vec3 gravity{0, kDefaultGravityY, 0};
    bool settingsRead = false;
    bool unloading = false;
    bool flushing = false;
    bool needsFlush = false;
    bool jointsDirty = false;

    explicit Impl(PhysicsWorld& s) : self(s) {
        layerMasks.fill(0xFFFFFFFFu);
        filter.impl = this;
        world.getPairCache()->setOverlapFilterCallback(&filter);
        world.setGravity(btVector3(0, kDefaultGravityY, 0));
    }

    ~Impl() {
        for (auto& j : joints)
            if (j->constraint) world.removeConstraint(j->constraint.get());
        for (auto& o : objects)
            if (o->inWorld) world.removeRigidBody(o->body.get());
    }

    bool layersCollide(int a, int b) const {
        if (a < 0 || a >= 32 || b < 0 || b >= 32) return true;
        return (layerMasks[size_t(a)] >> b) & 1u;
    }

    void readSettings() {
        settingsRead = true;
        const Json& settings = sceneio::settings(self.scene());
        if (!settings.is_object() || !settings.contains("gravity")) return;
        const Json& g = settings["gravity"];
        if (!isGravity(g)) {
            std::string file = self.scene().file().empty() ? self.scene().name() : self.scene().file();
            Log::error(file + ": settings: \"gravity\" must be [x, y, z]; using (0, -9.81, 0)");
            return;
        }
        gravity = Vec3(g[0].get<float>(), g[1].get<float>(), g[2].get<float>());
        world.setGravity(toBt(gravity));
    }

    // ---- objects -------------------------------------------------------------------------

    WorldObject* newObject() {
        auto o = std::make_unique<WorldObject>();
        o->slot = objects.size();
        WorldObject* p = o.get();
        objects.push_back(std::move(o));
        return p;
    }

    void destroyObject(WorldObject* o) {
        removeFromWorld(o);
        dirty.erase(std::remove(dirty.begin(), dirty.end(), o), dirty.end());
        bodies.erase(std::remove(bodies.begin(), bodies.end(), o), bodies.end());
        size_t slot = o->slot;
        if (slot + 1 != objects.size()) {
            std::swap(objects[slot], objects.back());
            objects[slot]->slot = slot;
        }
        objects.pop_back();
    }

    void markDirty(WorldObject* o) {
        o->dirty = true;
        if (!o->queued) {
            o->queued = true;
            dirty.push_back(o);
        }
        needsFlush = true;
    }

    bool isKinematic(const WorldObject* o) const {
        return o->kind == Kind::Moving || (o->kind == Kind::Body && o->rigidbody->isKinematic());
    }

    btTransform poseOf(const WorldObject* o) const {
        Transform* t = o->owner()->transform();
        Quat q = t->rotation();
        return btTransform(toBt(q), toBt(t->position() + q * o->com));
    }

    // Bodies resting on something that goes away must fall, not sleep in the air.
    void wakeTouching(WorldObject* o) {
        btCollisionObject* self = o->body.get();
        for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            const btCollisionObject* other = m->getBody0() == self ? m->getBody1() : m->getBody1() == self ? m->getBody0() : nullptr;
            if (other) const_cast<btCollisionObject*>(other)->activate(true);
        }
    }

    // Contact points are kept in the body's own frame: once its shape or centre changes they
    // would report depths that are not there, and the solver would push the body out of them.
    void clearContacts(WorldObject* o) {
        btCollisionObject* self = o->body.get();
        for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            if (m->getBody0() == self || m->getBody1() == self) m->clearManifold();
        }
    }

    void removeFromWorld(WorldObject* o) {
        if (!o->inWorld) return;
        detachJoints(o);
        wakeTouching(o);
        world.removeRigidBody(o->body.get());
        o->inWorld = false;
    }

    void addToWorld(WorldObject* o) {
        btRigidBody* b = o->body.get();
        bool kinematic = isKinematic(o);
        o->dynamic = o->kind == Kind::Body && !kinematic;
        btVector3 inertia(0, 0, 0);
        float mass = 0;
        if (o->dynamic) {
            mass = std::max(o->rigidbody->mass(), 1e-6f);
            o->shape->calculateLocalInertia(mass, inertia);
        }
        b->setMassProps(mass, inertia);
        b->updateInertiaTensor();
        int flags = b->getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                                               btCollisionObject::CF_NO_CONTACT_RESPONSE);
        if (o->kind == Kind::Static) flags |= btCollisionObject::CF_STATIC_OBJECT;
        if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        if (o->trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        b->setCollisionFlags(flags);
        btTransform pose = poseOf(o);
        o->motion.pose = pose;
        b->setMotionState(kinematic ? &o->motion : nullptr);
        b->setWorldTransform(pose);
        b->setInterpolationWorldTransform(pose);
        b->setFlags(b->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        if (kinematic) b->forceActivationState(DISABLE_DEACTIVATION);
        else if (o->dynamic) b->forceActivationState(ACTIVE_TAG);
        o->layer = o->owner()->layer();
        o->poseVersion = o->owner()->transform()->poseVersion();
        if (o->kind == Kind::Body) applyBodySettings(o);
        else b->setFriction(o->colliders[0]->friction());
        world.addRigidBody(b, 1, -1);
        b->setGravity(o->dynamic && o->rigidbody->useGravity() ? toBt(gravity) : btVector3(0, 0, 0));
        world.updateSingleAabb(b);
        o->inWorld = true;
        jointsDirty = true;
    }

    void applyBodySettings(WorldObject* o) {
        Rigidbody* rb = o->rigidbody;
        btRigidBody* b = o->body.get();
        b->setDamping(bulletDamping(rb->linearDamping()), bulletDamping(rb->angularDamping()));
        b->setLinearFactor(toBt(linearFactor(rb->constraints())));
        b->setAngularFactor(toBt(angularFactor(rb->constraints())));
        b->setFriction(o->colliders.empty() ? 0.5f : o->colliders[0]->friction());
        b->setSleepingThresholds(0.1f, 0.1f);
        if (rb->continuousCollision() && o->dynamic) {
            float smallest = std::numeric_limits<float>::max();
            for (Collider* c : o->colliders) {
                Vec3 h = c->scaledHalfExtents(c->transform()->lossyScale());
                smallest = std::min({smallest, h.x, h.y, h.z});
            }
            if (o->colliders.empty()) smallest = 0.5f;
            b->setCcdMotionThreshold(smallest * 0.5f);
            b->setCcdSweptSphereRadius(smallest * 0.9f);
        } else {
            b->setCcdMotionThreshold(0);
            b->setCcdSweptSphereRadius(0);
        }
        if (o->dynamic && o->inWorld) {
            btVector3 inertia(0, 0, 0);
            float mass = std::max(rb->mass(), 1e-6f);
            o->shape->calculateLocalInertia(mass, inertia);
            b->setMassProps(mass, inertia);
            b->updateInertiaTensor();
            b->setGravity(rb->useGravity() ? toBt(gravity) : btVector3(0, 0, 0));
        }
    }

    // Builds (or rebuilds) the Bullet side of an object from its colliders.
    void rebuild(WorldObject* o) {
        o->dirty = false;
        o->queued = false;
        GameObject* owner = o->owner();
        if (!owner) return;
        std::vector<ShapeSpec> specs;
        for (Collider* c : o->colliders) {
            ShapeSpec s;
            s.shape = makeShape(*c, c->transform()->lossyScale());
            if (o->kind == Kind::Body) placeRelative(*c, owner, s.position, s.rotation);
            else s.position = owner->transform()->lossyScale() * c->center();
            specs.push_back(std::move(s));
        }
        o->builtScale = owner->transform()->lossyScale();
        Vec3 com(0);
        bool compound = false;
        std::unique_ptr<btCollisionShape> shape;
        std::vector<std::unique_ptr<btCollisionShape>> children;
        if (specs.empty()) {
            // A body without colliders still moves; it just touches nothing.
            shape = std::make_unique<btSphereShape>(0.5f);
        } else if (specs.size() == 1 && nearlyIdentity(specs[0].rotation)) {
            com = specs[0].position;
            shape = std::move(specs[0].shape);
        } else {
            compound = true;
            for (auto& s : specs) com += s.position;
            com /= float(specs.size());
            auto c = std::make_unique<btCompoundShape>(false, int(specs.size()));
            for (auto& s : specs) {
                c->addChildShape(btTransform(toBt(s.rotation), toBt(s.position - com)), s.shape.get());
                children.push_back(std::move(s.shape));
            }
            shape = std::move(c);
        }
        Vec3 oldCom = o->com;
        o->com = com;
        Kind kind = o->kind;
        bool kinematic = isKinematic(o);
        bool sameKind = o->body && o->inWorld && o->dynamic == (kind == Kind::Body && !kinematic) &&
                        bool(o->body->getCollisionFlags() & btCollisionObject::CF_KINEMATIC_OBJECT) == kinematic &&
                        bool(o->body->getCollisionFlags() & btCollisionObject::CF_STATIC_OBJECT) == (kind == Kind::Static);
        if (sameKind && !compound && !o->compound && o->shape && shape->getShapeType() == o->shape->getShapeType()) {
            // Same kind of shape, new size (a crouching capsule): swap it in place and keep the
            // broadphase pairs and their contacts.
            btRigidBody* b = o->body.get();
            b->setCollisionShape(shape.get());
            o->shape = std::move(shape);
            if (o->dynamic) {
                btVector3 inertia(0, 0, 0);
                float mass = std::max(o->rigidbody->mass(), 1e-6f);
                o->shape->calculateLocalInertia(mass, inertia);
                b->setMassProps(mass, inertia);
                b->updateInertiaTensor();
            }
            btTransform pose = poseOf(o);
            b->setWorldTransform(pose);
            b->setInterpolationWorldTransform(pose);
            o->motion.pose = pose;
            world.updateSingleAabb(b);
            clearContacts(o);
            b->activate(true);
            if (oldCom != com) detachJoints(o);  // their pivots were relative to the old centre
            return;
        }
        bool wasDynamic = o->dynamic;
        Vec3 linear(0), angular(0);
        if (o->body) {
            linear = fromBt(o->body->getLinearVelocity());
            angular = fromBt(o->body->getAngularVelocity());
        }
        removeFromWorld(o);
        o->compound = compound;
        if (!o->body) {
            btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shape.get());
            o->body = std::make_unique<btRigidBody>(info);
            o->body->setUserPointer(o);
            if (o->kind == Kind::Body) {
                linear = o->rigidbody->velocity_;
                angular = o->rigidbody->angularVelocity_;
                wasDynamic = true;
            }
        } else {
            o->body->setCollisionShape(shape.get());
        }
        o->shape = std::move(shape);
        o->childShapes = std::move(children);
        addToWorld(o);
        if (o->dynamic) {
            // A body that was kinematic starts from rest: Bullet would keep the velocity it
            // derived from the last pose jumps.
            if (!wasDynamic) linear = angular = Vec3(0);
            o->body->setLinearVelocity(toBt(linear * linearFactor(o->rigidbody->constraints())));
            o->body->setAngularVelocity(toBt(angular * angularFactor(o->rigidbody->constraints())));
        } else {
            o->body->setLinearVelocity(btVector3(0, 0, 0));
            o->body->setAngularVelocity(btVector3(0, 0, 0));
        }
        if (o->kind == Kind::Body) bodyOrderDirty = true;
    }

    // ---- colliders -----------------------------------------------------------------------

    Rigidbody* bodyFor(const Collider* c) const {
        for (Transform* t = c->transform(); t; t = t->parent())
            if (auto* rb = t->gameObject()->getComponent<Rigidbody>(); rb && rb->isActiveAndEnabled() && rb->object_)
                return rb;
        return nullptr;
    }

    // Takes a collider out of the object that carries it, keeping its serial.
    void unplace(Collider* c) {
        WorldObject* o = c->owner_;
        c->owner_ = nullptr;
        if (!o) return;
        if (o->kind == Kind::Body) {
            o->colliders.erase(std::remove(o->colliders.begin(), o->colliders.end(), c), o->colliders.end());
            markDirty(o);
        } else {
            destroyObject(o);
        }
    }

    void queue(Collider* c) {
        if (!c->pending_) {
            c->pending_ = true;
            pending.push_back(c);
        }
        needsFlush = true;
    }

    void place(Collider* c) {
        Rigidbody* rb = bodyFor(c);
        if (!c->isTrigger() && rb) {
            WorldObject* o = rb->object_;
            o->colliders.push_back(c);
            c->owner_ = o;
            markDirty(o);
            return;
        }
        WorldObject* o = newObject();
        o->kind = rb ? Kind::Moving : Kind::Static;
        o->trigger = c->isTrigger();
        o->followedBody = rb;
        o->colliders.push_back(c);
        o->depth = depthOf(c->gameObject());
        c->owner_ = o;
        markDirty(o);
    }

    void colliderEnabled(Collider* c) {
        c->serial_ = nextSerial++;
        queue(c);
    }

    void colliderDisabled(Collider* c) {
        if (c->serial_) departed.push_back(c->serial_);
        c->serial_ = 0;
        if (c->pending_) {
            c->pending_ = false;
            pending.erase(std::remove(pending.begin(), pending.end(), c), pending.end());
        }
        if (unloading) {
            c->owner_ = nullptr;
            return;
        }
        unplace(c);
    }

    // ---- bodies --------------------------------------------------------------------------

    void bodyEnabled(Rigidbody* rb) {
        WorldObject* o = newObject();
        o->kind = Kind::Body;
        o->rigidbody = rb;
        o->depth = depthOf(rb->gameObject());
        rb->object_ = o;
        markDirty(o);
        bodies.push_back(o);
        bodyOrderDirty = true;
        // Colliders below that belonged to a static proxy, a higher body or a trigger proxy
        // riding on one now move with this body.
        for (Collider* c : rb->gameObject()->getComponentsInChildren<Collider>())
            if (c->serial_ && bodyFor(c) == rb && (c->pending_ || c->owner_)) {
                unplace(c);
                queue(c);
            }
    }

    void bodyDisabled(Rigidbody* rb) {
        WorldObject* o = rb->object_;
        rb->object_ = nullptr;
        if (!o) return;
        rb->velocity_ = rb->angularVelocity_ = Vec3(0);
        if (unloading) return;
        std::vector<Collider*> rehome = o->colliders;
        for (auto& other : objects)
            if (other->followedBody == rb) rehome.push_back(other->colliders[0]);
        for (Collider* c : rehome) {
            unplace(c);
            c->owner_ = nullptr;
            // A collider on an object that is going inactive is about to leave by itself.
            if (c->gameObject()->activeInHierarchy() && c->serial_) queue(c);
        }
        o->colliders.clear();
        destroyObject(o);
    }

    // ---- joints --------------------------------------------------------------------------

    void detachJoints(WorldObject* o) {
        for (auto& j : joints)
            if (j->constraint && (j->a == o || j->b == o)) {
                world.removeConstraint(j->constraint.get());
                j->constraint.reset();
                j->a = j->b = nullptr;
                jointsDirty = true;
                needsFlush = true;
            }
    }

    void attachJoints() {
        jointsDirty = false;
        for (auto& j : joints) {
            if (j->constraint) continue;
            Rigidbody* rbA = j->joint->getComponent<Rigidbody>();
            if (!rbA || !rbA->object_ || !rbA->object_->inWorld || !rbA->object_->body) continue;
            WorldObject* a = rbA->object_;
            Transform* t = j->joint->transform();
            Vec3 worldAnchor = t->transformPoint(j->joint->anchor);
            btVector3 pivotA = a->body->getCenterOfMassTransform().inverse() * toBt(worldAnchor);
            Rigidbody* rbB = j->joint->connectedBody.get();
            if (rbB) {
                WorldObject* b = rbB->object_;
                if (!b || !b->inWorld || !b->body || b == a) continue;
                btVector3 pivotB = b->body->getCenterOfMassTransform().inverse() * toBt(worldAnchor);
                j->constraint = std::make_unique<btPoint2PointConstraint>(*a->body, *b->body, pivotA, pivotB);
                j->b = b;
            } else {
                j->constraint = std::make_unique<btPoint2PointConstraint>(*a->body, pivotA);
            }
            j->a = a;
            world.addConstraint(j->constraint.get(), true);
        }
    }

    // ---- flush and steps -----------------------------------------------------------------

    void flush() {
        if (!settingsRead) readSettings();
        if (!needsFlush || flushing) return;
        flushing = true;
        needsFlush = false;
        while (!pending.empty()) {
            auto list = std::exchange(pending, {});
            for (Collider* c : list) {
                if (!c->pending_) continue;
                c->pending_ = false;
                place(c);
            }
        }
        while (!dirty.empty()) {
            auto list = std::exchange(dirty, {});
            for (WorldObject* o : list)
                if (o->dirty) rebuild(o);
        }
        if (jointsDirty) attachJoints();
        if (bodyOrderDirty) {
            for (WorldObject* o : bodies) o->depth = depthOf(o->owner());
            std::stable_sort(bodies.begin(), bodies.end(), [](auto* x, auto* y) { return x->depth < y->depth; });
            bodyOrderDirty = false;
        }
        flushing = false;
    }

    // Bullet gives a kinematic object the velocity of its pose's jump in a step, and pushes with
    // it. A jump no motion makes in one step (over a metre, or a turn of over a radian) is a
    // placement: it arrives at rest instead of flinging what it lands against.
    static bool isJump(const btTransform& from, const btTransform& to) {
        return (to.getOrigin() - from.getOrigin()).length2() > 1.0f ||
               std::abs(from.getRotation().angleShortestPath(to.getRotation())) > 1.0f;
    }

    // After a jump, the contacts Bullet keeps from where the object was would go on touching
    // there while nothing else moves (a trigger it jumped out of would never see it leave).
    void forgetContacts(btCollisionObject* b) {
        broadphase.getOverlappingPairCache()->cleanProxyFromPairs(b->getBroadphaseHandle(), &dispatcher);
    }

    void moveKinematic(WorldObject* o, const btTransform& pose) {
        const btTransform& from = o->body->getInterpolationWorldTransform();
        bool jump = isJump(from, pose);
        o->motion.pose = pose;
        if (jump) {
            o->body->setWorldTransform(pose);
            o->body->setInterpolationWorldTransform(pose);
            forgetContacts(o->body.get());
        }
    }

    void syncBeforeStep() {
        for (auto& holder : objects) {
            WorldObject* o = holder.get();
            if (!o->inWorld) continue;
            GameObject* go = o->owner();
            btRigidBody* b = o->body.get();
            if (go->layer() != o->layer) {
                o->layer = go->layer();
                world.refreshBroadphaseProxy(b);
            }
            Transform* t = go->transform();
            uint64_t version = t->poseVersion();
            bool moved = version != o->poseVersion;
            if (moved) {
                o->poseVersion = version;
                if (t->lossyScale() != o->builtScale) rebuild(o);
                if (o->kind == Kind::Static) {
                    // Code moves a body-less collider: from now on it is a kinematic proxy, so
                    // that triggers see it and bodies are pushed by it.
                    o->kind = Kind::Moving;
                    rebuild(o);
                }
            }
            if (o->kind == Kind::Moving) {
                if (moved) moveKinematic(o, poseOf(o));
                continue;
            }
            if (o->kind != Kind::Body) continue;
            bool kinematic = !o->dynamic;
            // Code placed or moved the body: a kinematic one travels there, a dynamic one goes
            // there at once and keeps its velocity.
            auto place = [&](const btTransform& pose) {
                if (kinematic) {
                    moveKinematic(o, pose);
                } else {
                    bool jump = isJump(b->getWorldTransform(), pose);
                    b->setWorldTransform(pose);
                    b->setInterpolationWorldTransform(pose);
                    b->activate(true);
                    if (jump) forgetContacts(b);
                }
            };
            if (o->movePositionPending || o->moveRotationPending) {
                Quat q = o->moveRotationPending ? o->moveRotation : t->rotation();
                Vec3 p = o->movePositionPending ? o->movePosition : t->position();
                place(btTransform(toBt(q), toBt(p + q * o->com)));
            } else if (moved) {
                place(poseOf(o));
            }
            o->preStepVelocity = fromBt(b->getLinearVelocity());
        }
        if (jointsDirty) attachJoints();
    }

    void writeBack() {
        bool wrote = false;
        for (WorldObject* o : bodies) {
            if (!o->inWorld) continue;
            bool pendingMove = o->movePositionPending || o->moveRotationPending;
            if (!o->dynamic && !pendingMove) continue;
            if (o->dynamic && !o->body->isActive() && !pendingMove) continue;
            const btTransform& pose = o->dynamic ? o->body->getWorldTransform() : o->motion.pose;
            Quat q = fromBt(pose.getRotation());
            Vec3 p = fromBt(pose.getOrigin()) - q * o->com;
            o->owner()->transform()->setPositionAndRotation(p, q);
            o->movePositionPending = o->moveRotationPending = false;
            wrote = true;
        }
        if (!wrote) return;
        // Parents moved their children: record the versions once every body is written.
        for (WorldObject* o : bodies)
            if (o->inWorld) o->poseVersion = o->owner()->transform()->poseVersion();
    }

    void simulate(float dt) {
        flush();
        syncBeforeStep();
        world.stepSimulation(dt, 0, dt);
        writeBack();
    }

    // ---- events --------------------------------------------------------------------------

    Vec3 velocityOf(const WorldObject* o) const {
        if (!o || o->kind != Kind::Body) return Vec3(0);
        return o->dynamic ? o->preStepVelocity : fromBt(o->body->getLinearVelocity());
    }

    void collectPairs() {
        scratch.clear();
        int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            int contacts = m->getNumContacts();
            if (contacts == 0) continue;
            WorldObject* o0 = objectOf(m->getBody0());
            WorldObject* o1 = objectOf(m->getBody1());
            if (!o0 || !o1) continue;
            // One pair a manifold between single shapes (its deepest point speaks for it); a
            // compound's points may belong to different colliders.
            int deepest = 0;
            bool perPoint = o0->compound || o1->compound;
            if (!perPoint)
                for (int k = 1; k < contacts; ++k)
                    if (m->getContactPoint(k).getDistance() < m->getContactPoint(deepest).getDistance()) deepest = k;
            for (int k = perPoint ? 0 : deepest; k < (perPoint ? contacts : deepest + 1); ++k) {
                const btManifoldPoint& cp = m->getContactPoint(k);
                Collider* c0 = o0->colliderAt(cp.m_index0);
                Collider* c1 = o1->colliderAt(cp.m_index1);
                if (!c0 || !c1 || c0 == c1 || !c0->serial_ || !c1->serial_) continue;
                ContactPair p;
                bool swap = c1->serial_ < c0->serial_;
                p.a = swap ? c1 : c0;
                p.b = swap ? c0 : c1;
                p.objectA = swap ? o1 : o0;
                p.objectB = swap ? o0 : o1;
                p.serialA = p.a->serial_;
                p.serialB = p.b->serial_;
                p.key = (p.serialA << 32) | (p.serialB & 0xFFFFFFFFu);
                p.trigger = o0->trigger || o1->trigger;
                p.distance = cp.getDistance();
                p.point = (fromBt(cp.getPositionWorldOnA()) + fromBt(cp.getPositionWorldOnB())) * 0.5f;
                Vec3 n0 = fromBt(cp.m_normalWorldOnB);  // toward body 0
                p.normalTowardA = swap ? -n0 : n0;
                scratch.push_back(p);
            }
        }
        std::sort(scratch.begin(), scratch.end(), [](const ContactPair& x, const ContactPair& y) {
            return x.key != y.key ? x.key < y.key : x.distance < y.distance;
        });
        current.clear();
        for (const ContactPair& p : scratch)
            if (current.empty() || current.back().key != p.key) current.push_back(p);
    }

    bool departedSerial(uint64_t s) const { return std::find(departed.begin(), departed.end(), s) != departed.end(); }

    void diffPairs() {
        events.clear();
        std::vector<ContactPair>& kept = scratch;  // free again once the pairs are reduced
        kept.clear();
        size_t i = 0, j = 0;
        while (i < previous.size() || j < current.size()) {
            if (j < current.size() && (i >= previous.size() || current[j].key < previous[i].key)) {
                const ContactPair& c = current[j++];
                if (c.distance > kTouching) continue;  // near, not touching yet
                events.push_back({c.trigger ? EventKind::TriggerEnter : EventKind::CollisionEnter, c});
                kept.push_back(c);
            } else if (i < previous.size() && (j >= current.size() || previous[i].key < current[j].key)) {
                const ContactPair& p = previous[i++];
                if (p.trigger && !departedSerial(p.serialA) && !departedSerial(p.serialB))
                    events.push_back({EventKind::TriggerExit, p});
            } else {
                const ContactPair& p = previous[i++];
                const ContactPair& c = current[j++];
                if (c.trigger) {
                    if (c.distance <= kTouching) {
                        events.push_back({EventKind::TriggerStay, c});
                        kept.push_back(c);
                    } else {
                        events.push_back({EventKind::TriggerExit, c});
                    }
                } else {
                    (void)p;
                    kept.push_back(c);  // a collision goes on while any contact point remains
                }
            }
        }
        std::swap(previous, kept);
        departed.clear();
    }

    static bool stillIn(const ContactPair& p) { return p.a->serial_ == p.serialA && p.b->serial_ == p.serialB; }

    template <class F>
    static void deliver(GameObject* object, const char* what, F&& call) {
        Script* scripts[16];
        std::vector<Script*> more;
        size_t count = 0;
        for (auto& c : object->components())
            if (c->isScript() && c->isActiveAndEnabled()) {
                if (count < 16) scripts[count++] = static_cast<Script*>(c.get());
                else more.push_back(static_cast<Script*>(c.get()));
            }
        auto run = [&](Script* s) {
            if (!s->isActiveAndEnabled()) return;
            try {
                call(*s);
            } catch (const std::exception& e) {
                Log::error(std::string(what) + " of " + std::string(s->typeName()) + " on '" + object->path() +
                           "' failed: " + e.what());
            }
        };
        for (size_t k = 0; k < count; ++k) run(scripts[k]);
        for (Script* s : more) run(s);
    }

    Collision collisionFor(const ContactPair& p, bool forA) const {
        Collision c;
        Collider* other = forA ? p.b : p.a;
        c.collider = other;
        c.gameObject = other->gameObject();
        c.rigidbody = other->attachedRigidbody();
        c.point = p.point;
        c.normal = forA ? p.normalTowardA : -p.normalTowardA;
        Vec3 va = velocityOf(p.objectA), vb = velocityOf(p.objectB);
        c.relativeVelocity = forA ? vb - va : va - vb;
        return c;
    }

    void dispatch() {
        // Callbacks may switch colliders off or deactivate objects; each event checks that both
        // colliders are still in the world as they were when it was found.
        for (const Event& e : events) {
            const ContactPair& p = e.pair;
            switch (e.kind) {
                case EventKind::TriggerEnter:
                    if (stillIn(p)) deliver(p.a->gameObject(), "OnTriggerEnter", [&](Script& s) { s.OnTriggerEnter(*p.b); });
                    if (stillIn(p)) deliver(p.b->gameObject(), "OnTriggerEnter", [&](Script& s) { s.OnTriggerEnter(*p.a); });
                    break;
                case EventKind::TriggerStay:
                    if (stillIn(p)) deliver(p.a->gameObject(), "OnTriggerStay", [&](Script& s) { s.OnTriggerStay(*p.b); });
                    if (stillIn(p)) deliver(p.b->gameObject(), "OnTriggerStay", [&](Script& s) { s.OnTriggerStay(*p.a); });
                    break;
                case EventKind::TriggerExit:
                    if (stillIn(p)) deliver(p.a->gameObject(), "OnTriggerExit", [&](Script& s) { s.OnTriggerExit(*p.b); });
                    if (stillIn(p)) deliver(p.b->gameObject(), "OnTriggerExit", [&](Script& s) { s.OnTriggerExit(*p.a); });
                    break;
                case EventKind::CollisionEnter:
                    if (stillIn(p)) {
                        Collision c = collisionFor(p, true);
                        deliver(p.a->gameObject(), "OnCollisionEnter", [&](Script& s) { s.OnCollisionEnter(c); });
                    }
                    if (stillIn(p)) {
                        Collision c = collisionFor(p, false);
                        deliver(p.b->gameObject(), "OnCollisionEnter", [&](Script& s) { s.OnCollisionEnter(c); });
                    }
                    break;
            }
        }
        events.clear();
    }

    void sendEvents() {
        collectPairs();
        diffPairs();
        dispatch();
    }

    // ---- queries -------------------------------------------------------------------------

    struct QueryFilter {
        uint32_t mask;
        bool triggers;
        bool accepts(const WorldObject* o) const {
            if (!o || o->colliders.empty()) return false;
            if (o->trigger && !triggers) return false;
            if (o->compound) return true;  // each child is tested on its own layer
            return (mask >> o->colliders[0]->gameObject()->layer()) & 1u;
        }
        bool acceptsChild(const WorldObject* o, int index) const {
            if (!o->compound) return true;
            Collider* c = o->colliderAt(index);
            return c && ((mask >> c->gameObject()->layer()) & 1u);
        }
    };

    // The broadphase walks the ray; each object met is tested exactly, the nearest kept.
    struct RayCallback : btBroadphaseRayCallback {
        QueryFilter filter;
        btVector3 from, dir;
        float best;
        Collider* collider = nullptr;
        btVector3 normal{0, 0, 0};

        RayCallback(const btVector3& f, const btVector3& d, float length, QueryFilter q)
            : filter(q), from(f), dir(d), best(length) {
            for (int i = 0; i < 3; ++i) {
                m_rayDirectionInverse[i] = d[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / d[i];
                m_signs[i] = m_rayDirectionInverse[i] < 0;
            }
            m_lambda_max = length;
        }
        static bool childOnMask(const void* self, int index) {
            auto* cb = static_cast<const RayCallback*>(self);
            return cb->filter.acceptsChild(cb->current, index);
        }
        const WorldObject* current = nullptr;
        bool process(const btBroadphaseProxy* proxy) override {
            auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            const WorldObject* o = objectOf(object);
            if (!filter.accepts(o)) return true;
            current = o;
            ShapeHit hit;
            if (rayShape(*object->getCollisionShape(), object->getWorldTransform(), from, dir, best, hit,
                         o->compound ? &childOnMask : nullptr, this)) {
                best = hit.distance;
                m_lambda_max = best;
                collider = o->colliderAt(hit.child);
                normal = hit.normal;
            }
            return true;
        }
    };

    struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
        QueryFilter filter;
        Collider* collider = nullptr;
        SweepCallback(const btVector3& from, const btVector3& to, QueryFilter f)
            : ClosestConvexResultCallback(from, to), filter(f) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return filter.accepts(objectOf(static_cast<const btCollisionObject*>(proxy->m_clientObject)));
        }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
            // What the sphere overlaps where it starts is not in its way.
            if (r.m_hitFraction <= 0) return m_closestHitFraction;
            const WorldObject* o = objectOf(r.m_hitCollisionObject);
            int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
            if (!filter.acceptsChild(o, index)) return m_closestHitFraction;
            collider = o->colliderAt(index);
            return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
        }
    };

    static bool prepare(const Vec3& origin, const Vec3& direction, float& maxDistance, Vec3& dir) {
        if (!finite(origin) || !finite(direction) || std::isnan(maxDistance) || !(maxDistance > 0)) return false;
        dir = math::normalized(direction);
        if (dir == Vec3(0)) return false;
        if (!std::isfinite(maxDistance)) maxDistance = 1.0e5f;
        return true;
    }

    bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit* hit, LayerMask mask,
                 QueryTriggers triggers) {
        Vec3 dir;
        if (!prepare(origin, direction, maxDistance, dir)) return false;
        flush();
        btVector3 from = toBt(origin), d = toBt(dir);
        RayCallback cb(from, d, maxDistance, {mask.bits, triggers == QueryTriggers::Collide});
        broadphase.rayTest(from, from + d * maxDistance, cb);
        if (!cb.collider) return false;
        if (hit) {
            hit->collider = cb.collider;
            hit->point = origin + dir * cb.best;
            hit->normal = math::normalized(fromBt(cb.normal));
            hit->distance = cb.best;
        }
        return true;
    }

    bool sphereCast(const Vec3& origin, float radius, const Vec3& direction, float maxDistance, RaycastHit* hit,
                    LayerMask mask, QueryTriggers triggers) {
        Vec3 dir;
        if (!prepare(origin, direction, maxDistance, dir) || !(radius > 0) || !std::isfinite(radius)) return false;
        flush();
        // A little past the end, so that a surface the sphere just touches there is found.
        const float skin = 1e-3f;
        float length = maxDistance + skin;
        btSphereShape sphere(radius);
        btTransform from(btQuaternion::getIdentity(), toBt(origin));
        btTransform to(btQuaternion::getIdentity(), toBt(origin + dir * length));
        SweepCallback cb(from.getOrigin(), to.getOrigin(), {mask.bits, triggers == QueryTriggers::Collide});
        world.convexSweepTest(&sphere, from, to, cb, 0);
        if (!cb.hasHit() || !cb.collider) return false;
        float distance = cb.m_closestHitFraction * length;
        if (distance > maxDistance + skin * 0.5f) return false;
        if (hit) {
            hit->collider = cb.collider;
            hit->point = fromBt(cb.m_hitPointWorld);
            hit->normal = math::normalized(fromBt(cb.m_hitNormalWorld));
            hit->distance = std::min(distance, maxDistance);
        }
        return true;
    }
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>(*this)) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::physicsStep(float dt) {
    simulate(dt);
    sendEvents();
}

void PhysicsWorld::sceneUnloading() { impl_->unloading = true; }

void PhysicsWorld::simulate(float dt) { impl_->simulate(dt); }
void PhysicsWorld::sendEvents() { impl_->sendEvents(); }
void PhysicsWorld::flush() { impl_->flush(); }

Vec3 PhysicsWorld::gravity() {
    if (!impl_->settingsRead) impl_->readSettings();
    return impl_->gravity;
}

void PhysicsWorld::setLayersCollide(int a, int b, bool collide) {
    if (a < 0 || a >= 32 || b < 0 || b >= 32) {
        Log::error("layer collision: layers are 0 to 31, got " + std::to_string(a) + " and " + std::to_string(b));
        return;
    }
    if (impl_->layersCollide(a, b) == collide) return;
    auto set = [&](int x, int y) {
        if (collide) impl_->layerMasks[size_t(x)] |= 1u << y;
        else impl_->layerMasks[size_t(x)] &= ~(1u << y);
    };
    set(a, b);
    set(b, a);
    // Pairs are filtered when they form: let every object's pairs form again.
    for (auto& o : impl_->objects)
        if (o->inWorld) impl_->world.refreshBroadphaseProxy(o->body.get());
}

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
    if (c->owner_) impl_->markDirty(c->owner_);
}

void PhysicsWorld::colliderFrictionChanged(Collider* c) {
    WorldObject* o = c->owner_;
    if (o && o->body && (o->colliders.empty() || o->colliders[0] == c)) o->body->setFriction(c->friction());
}

void PhysicsWorld::bodyEnabled(Rigidbody* b) {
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
    if (o->dynamic) o->body->activate(true);
}

void PhysicsWorld::jointEnabled(BallJoint* j) {
    auto record = std::make_unique<Impl::JointRecord>();
    record->joint = j;
    impl_->joints.push_back(std::move(record));
    impl_->jointsDirty = true;
    impl_->needsFlush = true;
}

void PhysicsWorld::jointDisabled(BallJoint* j) {
    auto& list = impl_->joints;
    for (auto it = list.begin(); it != list.end(); ++it)
        if ((*it)->joint == j) {
            if ((*it)->constraint) impl_->world.removeConstraint((*it)->constraint.get());
            list.erase(it);
            return;
        }
}

}  // namespace sb
