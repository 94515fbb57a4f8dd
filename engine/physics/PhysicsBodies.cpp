// The physics world: objects, shapes and bodies; colliders joining and leaving; the flush and
// the step (pose sync, one Bullet step, write-back).
#include "engine/physics/PhysicsWorldImpl.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace sb {

using namespace physics_detail;

namespace {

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

}  // namespace

WorldObject* PhysicsWorld::Impl::newObject() {
    auto o = std::make_unique<WorldObject>();
    o->slot = objects.size();
    WorldObject* p = o.get();
    objects.push_back(std::move(o));
    return p;
}

void PhysicsWorld::Impl::destroyObject(WorldObject* o) {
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

void PhysicsWorld::Impl::markDirty(WorldObject* o) {
    o->dirty = true;
    if (!o->queued) {
        o->queued = true;
        dirty.push_back(o);
    }
    needsFlush = true;
}

bool PhysicsWorld::Impl::isKinematic(const WorldObject* o) const {
    return o->kind == Kind::Moving || (o->kind == Kind::Body && o->rigidbody->isKinematic());
}

btTransform PhysicsWorld::Impl::poseOf(const WorldObject* o, btQuaternion* rotation) const {
    Transform* t = o->owner()->transform();
    Quat q = t->rotation();
    if (rotation) *rotation = toBt(q);
    return btTransform(toBt(q), toBt(t->position() + q * o->com));
}

// Bodies resting on something that goes away must fall, not sleep in the air.
void PhysicsWorld::Impl::wakeTouching(WorldObject* o) {
    btCollisionObject* self = o->body.get();
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* other = m->getBody0() == self ? m->getBody1() : m->getBody1() == self ? m->getBody0() : nullptr;
        if (other) const_cast<btCollisionObject*>(other)->activate(true);
    }
}

// Contact points are kept in the body's own frame: once its shape or centre changes they
// would report depths that are not there, and the solver would push the body out of them.
void PhysicsWorld::Impl::clearContacts(WorldObject* o) {
    btCollisionObject* self = o->body.get();
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        if (m->getBody0() == self || m->getBody1() == self) m->clearManifold();
    }
}

void PhysicsWorld::Impl::removeFromWorld(WorldObject* o) {
    if (!o->inWorld) return;
    partnersDirty = recentMoversDirty = true;
    detachJoints(o);
    wakeTouching(o);
    world.removeRigidBody(o->body.get());
    o->inWorld = false;
}

void PhysicsWorld::Impl::addToWorld(WorldObject* o) {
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
    btTransform pose = poseOf(o, &o->motion.rotation);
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
    o->velocityPending = false;
    world.addRigidBody(b, 1, -1);
    b->setGravity(o->dynamic && o->rigidbody->useGravity() ? toBt(gravity) : btVector3(0, 0, 0));
    world.updateSingleAabb(b);
    o->inWorld = true;
    jointsDirty = true;
    partnersDirty = recentMoversDirty = true;
}

void PhysicsWorld::Impl::applyBodySettings(WorldObject* o) {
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
void PhysicsWorld::Impl::rebuild(WorldObject* o) {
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
        btTransform pose = poseOf(o, &o->motion.rotation);
        b->setWorldTransform(pose);
        b->setInterpolationWorldTransform(pose);
        o->motion.pose = pose;
        world.updateSingleAabb(b);
        recentMoversDirty = true;
        clearContacts(o);
        b->activate(true);
        if (oldCom != com) detachJoints(o);  // their pivots were relative to the old centre
        return;
    }
    bool wasDynamic = o->dynamic;
    Vec3 linear(0), angular(0);
    if (o->body) {
        settleVelocity(*o);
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

Rigidbody* PhysicsWorld::Impl::bodyFor(const Collider* c) const {
    for (Transform* t = c->transform(); t; t = t->parent())
        if (auto* rb = t->gameObject()->getComponent<Rigidbody>(); rb && rb->isActiveAndEnabled() && rb->object_)
            return rb;
    return nullptr;
}

// Takes a collider out of the object that carries it, keeping its serial.
void PhysicsWorld::Impl::unplace(Collider* c) {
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

void PhysicsWorld::Impl::queue(Collider* c) {
    if (!c->pending_) {
        c->pending_ = true;
        pending.push_back(c);
    }
    needsFlush = true;
}

void PhysicsWorld::Impl::place(Collider* c) {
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

void PhysicsWorld::Impl::colliderEnabled(Collider* c) {
    c->serial_ = nextSerial++;
    queue(c);
}

void PhysicsWorld::Impl::colliderDisabled(Collider* c) {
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

void PhysicsWorld::Impl::bodyEnabled(Rigidbody* rb) {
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

void PhysicsWorld::Impl::bodyDisabled(Rigidbody* rb) {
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

void PhysicsWorld::Impl::flush() {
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
bool PhysicsWorld::Impl::isJump(const btVector3& fromOrigin, const btQuaternion& fromRotation, const btVector3& toOrigin,
                                const btQuaternion& toRotation) {
    if ((toOrigin - fromOrigin).length2() > 1.0f) return true;
    // Turned by over a radian: the half angle's cosine, |q0.q1| / (|q0| |q1|), below cos 0.5.
    const btScalar cosHalfRadian = btScalar(0.8775825618903728);
    return std::abs(fromRotation.dot(toRotation)) < cosHalfRadian * btSqrt(fromRotation.length2() * toRotation.length2());
}

// After a jump, the contacts Bullet keeps from where the object was would go on touching
// there while nothing else moves (a trigger it jumped out of would never see it leave).
void PhysicsWorld::Impl::forgetContacts(btCollisionObject* b) {
    broadphase.getOverlappingPairCache()->cleanProxyFromPairs(b->getBroadphaseHandle(), &dispatcher);
}

// A kinematic object starts each step where its last pose put it: the rotation that pose was
// made from stands for its rotation, without taking one out of its matrix.
void PhysicsWorld::Impl::moveKinematic(WorldObject* o, const btTransform& pose, const btQuaternion& rotation) {
    bool jump = isJump(o->body->getInterpolationWorldTransform().getOrigin(), o->motion.rotation, pose.getOrigin(), rotation);
    o->motion.pose = pose;
    o->motion.rotation = rotation;
    if (jump) {
        o->body->setWorldTransform(pose);
        o->body->setInterpolationWorldTransform(pose);
        forgetContacts(o->body.get());
    }
}

// A kinematic object that stood still for a whole step has been given a velocity of zero by it;
// from then on it sleeps like a static one (no box update, no velocity from its pose) until it
// moves again.
void PhysicsWorld::Impl::keepAwakeWhileMoving(WorldObject* o, bool moved) {
    btRigidBody* b = o->body.get();
    if (moved) {
        o->stillSteps = 0;
        if (b->getActivationState() != DISABLE_DEACTIVATION) b->forceActivationState(DISABLE_DEACTIVATION);
    } else if (++o->stillSteps == 2) {
        b->forceActivationState(ISLAND_SLEEPING);
    }
}

void PhysicsWorld::Impl::syncBeforeStep() {
    for (auto& holder : objects) {
        WorldObject* o = holder.get();
        if (!o->inWorld) continue;
        GameObject* go = o->owner();
        btRigidBody* b = o->body.get();
        if (go->layer() != o->layer) {
            o->layer = go->layer();
            world.refreshBroadphaseProxy(b);
            partnersDirty = true;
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
            if (moved) {
                btQuaternion rotation;
                btTransform pose = poseOf(o, &rotation);
                moveKinematic(o, pose, rotation);
            }
            keepAwakeWhileMoving(o, moved);
            continue;
        }
        if (o->kind != Kind::Body) continue;
        bool kinematic = !o->dynamic;
        // Code placed or moved the body: a kinematic one travels there, a dynamic one goes
        // there at once and keeps its velocity.
        auto place = [&](const btTransform& pose, const btQuaternion& rotation) {
            if (kinematic) {
                moveKinematic(o, pose, rotation);
            } else {
                const btTransform& from = b->getWorldTransform();
                bool jump = isJump(from.getOrigin(), from.getRotation(), pose.getOrigin(), rotation);
                b->setWorldTransform(pose);
                b->setInterpolationWorldTransform(pose);
                b->activate(true);
                if (jump) forgetContacts(b);
            }
        };
        bool pending = o->movePositionPending || o->moveRotationPending;
        if (pending) {
            Quat q = o->moveRotationPending ? o->moveRotation : t->rotation();
            Vec3 p = o->movePositionPending ? o->movePosition : t->position();
            place(btTransform(toBt(q), toBt(p + q * o->com)), toBt(q));
        } else if (moved) {
            btQuaternion rotation;
            btTransform pose = poseOf(o, &rotation);
            place(pose, rotation);
        }
        if (kinematic) keepAwakeWhileMoving(o, moved || pending);
        if (o->dynamic) o->preStepVelocity = fromBt(b->getLinearVelocity());
    }
    if (jointsDirty) attachJoints();
}

bool PhysicsWorld::Impl::pairsWithNothing(const WorldObject* o) {
    if (!o || o->dynamic || o->trigger || o->layer < 0 || o->layer >= 32) return false;
    if (partnersDirty) {
        partnersDirty = false;
        partnerLayers = 0;
        for (auto& other : objects)
            if (other->inWorld && (other->dynamic || other->trigger))
                partnerLayers |= other->layer >= 0 && other->layer < 32 ? 1u << other->layer : ~0u;
    }
    return (layerMasks[size_t(o->layer)] & partnerLayers) == 0;
}

// Bullet's own update of the boxes of what is awake, with one saving: a moving object that can
// pair with nothing (the filter would turn away every pair it met) is not looked up against
// the other boxes whenever it leaves its own. Whatever could pair with it finds it itself when
// it joins the world.
void PhysicsWorld::Impl::DynamicsWorld::updateAabbs() {
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btCollisionObject* o = m_collisionObjects[i];
        if (!m_forceUpdateAllAabbs && !o->isActive()) continue;
        bool alone = impl.pairsWithNothing(objectOf(o));
        impl.broadphase.m_deferedcollide = alone;
        impl.broadphase.setVelocityPrediction(alone ? 1.0f : 0.0f);
        updateSingleAabb(o);
    }
    impl.broadphase.m_deferedcollide = false;
    impl.broadphase.setVelocityPrediction(0);
}

bool PhysicsWorld::Impl::jointed(const WorldObject* o) const {
    for (auto& j : joints)
        if (j->a == o || j->b == o) return true;
    return false;
}

// Bullet's own saving of the kinematic objects' poses and velocities before a step, except that
// one that meets nothing and is held by no joint (no contact or constraint reads its velocity in
// the step) keeps the poses the velocity comes from, and works it out only when it is read.
void PhysicsWorld::Impl::DynamicsWorld::saveKinematicState(btScalar timeStep) {
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btRigidBody* b = btRigidBody::upcast(m_collisionObjects[i]);
        if (!b || b->getActivationState() == ISLAND_SLEEPING || !b->isKinematicObject()) continue;
        WorldObject* o = objectOf(b);
        if (!o || timeStep == 0 || !impl.pairsWithNothing(o) || impl.jointed(o)) {
            if (o) o->velocityPending = false;
            b->saveKinematicState(timeStep);
            continue;
        }
        btTransform to = b->getWorldTransform();
        if (b->getMotionState()) b->getMotionState()->getWorldTransform(to);
        o->velocityFrom = b->getInterpolationWorldTransform();
        o->velocityTo = to;
        o->velocityStep = timeStep;
        o->velocityPending = true;
        b->setWorldTransform(to);
        b->setInterpolationWorldTransform(to);
    }
}

namespace {
bool isFinite(const btVector3& v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }
bool isFinite(const btRigidBody& b) {
    const btTransform& t = b.getWorldTransform();
    return isFinite(t.getOrigin()) && isFinite(t.getBasis()[0]) && isFinite(t.getBasis()[1]) &&
           isFinite(t.getBasis()[2]) && isFinite(b.getLinearVelocity()) && isFinite(b.getAngularVelocity());
}
}  // namespace

void PhysicsWorld::Impl::writeBack() {
    bool wrote = false;
    for (WorldObject* o : bodies) {
        if (!o->inWorld) continue;
        if (o->dynamic && !isFinite(*o->body)) {
            // A step that blew up (forces or speeds past what floats hold; Bullet then also takes
            // the body out of the simulation): it goes back to where its object stands, at rest,
            // instead of carrying NaN into the scene.
            o->rigidbody->warnOnce("its step left it at a pose or speed that is not finite; put back at rest");
            btTransform back = poseOf(o);
            o->body->setWorldTransform(back);
            o->body->setInterpolationWorldTransform(back);
            o->body->setLinearVelocity(btVector3(0, 0, 0));
            o->body->setAngularVelocity(btVector3(0, 0, 0));
            o->body->setInterpolationLinearVelocity(btVector3(0, 0, 0));
            o->body->setInterpolationAngularVelocity(btVector3(0, 0, 0));
            o->body->forceActivationState(ACTIVE_TAG);
            world.updateSingleAabb(o->body.get());
            o->movePositionPending = o->moveRotationPending = false;
            continue;
        }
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

void PhysicsWorld::Impl::simulate(float dt) {
    flush();
    syncBeforeStep();
    world.stepSimulation(dt, 0, dt);
    writeBack();
    recentMoversDirty = true;
}

}  // namespace sb
