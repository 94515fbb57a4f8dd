// The physics world: ball joints made once both bodies are in the world, and the layer
// collision matrix with the broadphase filter that applies it.
#include "engine/physics/PhysicsWorldImpl.h"

#include "engine/core/Log.h"
#include "engine/physics/BallJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace sb {

using namespace physics_detail;

// Decides whether two objects may form a pair at all. A refused pair gets no manifold, so
// collectPairs never sees it and no callback follows.
bool PhysicsWorld::Impl::PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    const WorldObject* a = objectOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    const WorldObject* b = objectOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    if (!a || !b || a->colliders.empty() || b->colliders.empty()) return false;
    if (a->trigger && b->trigger) return false;
    if (!a->dynamic && !b->dynamic) {
        // Without a dynamic body only a trigger meeting something that moves matters.
        if (!a->trigger && !b->trigger) return false;
        // A trigger still meets a moving proxy or a kinematic body; two static objects are
        // refused.
        if (a->kind == Kind::Static && b->kind == Kind::Static) return false;
    }
    // A trigger riding on a body must not report that body. The null test is needed, since
    // otherwise two objects without any body would compare equal and be refused.
    if (a->followedBody && (a->followedBody == b->rigidbody || a->followedBody == b->followedBody)) return false;
    if (b->followedBody && b->followedBody == a->rigidbody) return false;
    return impl->layersCollide(a->layer, b->layer);
}

// Layers outside 0 to 31 collide with everything, which also keeps the index and the shift in
// range. For (2, 5) it reads bit 5 of row 2.
bool PhysicsWorld::Impl::layersCollide(int a, int b) const {
    if (a < 0 || a >= 32 || b < 0 || b >= 32) return true;
    return (layerMasks[size_t(a)] >> b) & 1u;
}

// Takes the constraint out of the world before freeing it, as Bullet holds a plain pointer. The
// record itself stays, so attachJoints can build the joint again.
void PhysicsWorld::Impl::detachJoints(WorldObject* o) {
    for (auto& j : joints)
        if (j->constraint && (j->a == o || j->b == o)) {
            world.removeConstraint(j->constraint.get());
            j->constraint.reset();
            j->a = j->b = nullptr;
            jointsDirty = true;
            needsFlush = true;
        }
}

// Builds constraints for the records that lack one. A joint whose bodies are not ready is passed
// over and keeps its record for a later call.
void PhysicsWorld::Impl::attachJoints() {
    jointsDirty = false;
    for (auto& j : joints) {
        if (j->constraint) continue;
        Rigidbody* rbA = j->joint->getComponent<Rigidbody>();
        if (!rbA || !rbA->object_ || !rbA->object_->inWorld || !rbA->object_->body) continue;
        WorldObject* a = rbA->object_;
        Transform* t = j->joint->transform();
        Vec3 worldAnchor = t->transformPoint(j->joint->anchor);
        // Bullet wants the pivot relative to the centre of mass. With an unrotated body centred at
        // (1, 0, 0), a world anchor at (1, 2, 0) becomes (0, 2, 0).
        btVector3 pivotA = a->body->getCenterOfMassTransform().inverse() * toBt(worldAnchor);
        Rigidbody* rbB = j->joint->connectedBody.get();
        if (rbB) {
            WorldObject* b = rbB->object_;
            // A connected body that is not ready postpones the joint; falling through would pin A
            // to the world instead.
            if (!b || !b->inWorld || !b->body || b == a) continue;
            btVector3 pivotB = b->body->getCenterOfMassTransform().inverse() * toBt(worldAnchor);
            j->constraint = std::make_unique<btPoint2PointConstraint>(*a->body, *b->body, pivotA, pivotB);
            j->b = b;
        } else {
            // With no connected body, A hangs from the fixed world point where the anchor is now.
            j->constraint = std::make_unique<btPoint2PointConstraint>(*a->body, pivotA);
        }
        j->a = a;
        // The true turns off collisions between the two linked bodies.
        world.addConstraint(j->constraint.get(), true);
    }
}

void PhysicsWorld::Impl::setLayersCollide(int a, int b, bool collide) {
    if (a < 0 || a >= 32 || b < 0 || b >= 32) {
        Log::error("layer collision: layers are 0 to 31, got " + std::to_string(a) + " and " + std::to_string(b));
        return;
    }
    // Nothing changes, so the costly refresh of every object is skipped.
    if (layersCollide(a, b) == collide) return;
    auto set = [&](int x, int y) {
        if (collide) layerMasks[size_t(x)] |= 1u << y;
        else layerMasks[size_t(x)] &= ~(1u << y);
    };
    set(a, b);
    set(b, a);
    // Pairs are filtered when they form: let every object's pairs form again.
    for (auto& o : objects)
        if (o->inWorld) world.refreshBroadphaseProxy(o->body.get());
    // Refreshing gives each object a new broadphase proxy, which starts in the tree of moving
    // things, so the list that raycast relies on is out of date.
    recentMoversDirty = true;
}

// Only records the joint; the constraint waits for attachJoints, as the bodies may not be in the
// world yet.
void PhysicsWorld::Impl::jointEnabled(BallJoint* j) {
    auto record = std::make_unique<JointRecord>();
    record->joint = j;
    joints.push_back(std::move(record));
    jointsDirty = true;
    needsFlush = true;
}

void PhysicsWorld::Impl::jointDisabled(BallJoint* j) {
    for (auto it = joints.begin(); it != joints.end(); ++it)
        if ((*it)->joint == j) {
            // Must come before the erase, which frees the constraint.
            if ((*it)->constraint) world.removeConstraint((*it)->constraint.get());
            joints.erase(it);
            return;
        }
}

}  // namespace sb
