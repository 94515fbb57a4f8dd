#pragma once
// Inside the physics module only: the Bullet side of colliders and bodies.
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "engine/core/Math.h"

namespace sb {
class Collider;
class Rigidbody;
class GameObject;

namespace physics_detail {

inline btVector3 toBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 fromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline btQuaternion toBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat fromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

// A static collider never moved so far; a moving one is a kinematic proxy that follows its
// transform (a body-less collider that code or an agent moved, or a trigger on a body); a body
// is a Rigidbody with its colliders.
enum class Kind { Static, Moving, Body };

struct MotionState : btMotionState {
    btTransform pose = btTransform::getIdentity();
    btQuaternion rotation = btQuaternion::getIdentity();  // what pose's rotation was made from
    void getWorldTransform(btTransform& t) const override { t = pose; }
    void setWorldTransform(const btTransform& t) override { pose = t; }
};

struct WorldObject {
    Kind kind = Kind::Static;
    Rigidbody* rigidbody = nullptr;    // Kind::Body
    Rigidbody* followedBody = nullptr; // a trigger proxy riding on a body: never pairs with it
    std::vector<Collider*> colliders;  // a body's solid colliders in shape order; a proxy's one
    bool trigger = false;
    bool dynamic = false;              // a body that is not kinematic

    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCollisionShape> shape;
    std::vector<std::unique_ptr<btCollisionShape>> childShapes;  // inside a compound shape
    bool compound = false;
    MotionState motion;

    // Centre of mass (the body's origin in Bullet) relative to the owner's pivot, in the owner's
    // rotated frame with scale applied.
    Vec3 com{0};
    Vec3 builtScale{1};
    uint64_t poseVersion = 0;
    int layer = 0;
    int depth = 0;          // of the owner in the hierarchy: parents write back first
    bool inWorld = false;
    int stillSteps = 0;     // steps a kinematic object has stood still: from the second it sleeps
    bool dirty = false;     // shape or kind to rebuild at the next flush
    bool queued = false;    // in the world's dirty list
    size_t slot = 0;        // index in the world's object list

    Vec3 preStepVelocity{0};
    // A kinematic object that meets nothing has its velocity from its last step's motion worked
    // out when it is read (settleVelocity), not at every step.
    bool velocityPending = false;
    btTransform velocityFrom, velocityTo;
    btScalar velocityStep = 0;
    bool movePositionPending = false;
    bool moveRotationPending = false;
    Vec3 movePosition{0};
    Quat moveRotation{1, 0, 0, 0};

    GameObject* owner() const;
    // The collider behind a shape index of a contact or query (a compound's child index).
    Collider* colliderAt(int index) const {
        if (!compound) return colliders.empty() ? nullptr : colliders[0];
        return index >= 0 && size_t(index) < colliders.size() ? colliders[size_t(index)] : nullptr;
    }
};

// Gives a kinematic body the velocity of its last step's motion, if that is still to be worked
// out: Bullet's own reckoning, on the poses of that step.
inline void settleVelocity(WorldObject& o) {
    if (!o.velocityPending) return;
    o.velocityPending = false;
    btRigidBody* b = o.body.get();
    btTransform world = b->getWorldTransform(), interpolation = b->getInterpolationWorldTransform();
    btMotionState* motion = b->getMotionState();
    b->setMotionState(nullptr);
    b->setInterpolationWorldTransform(o.velocityFrom);
    b->setWorldTransform(o.velocityTo);
    b->saveKinematicState(o.velocityStep);
    b->setMotionState(motion);
    b->setWorldTransform(world);
    b->setInterpolationWorldTransform(interpolation);
}

inline WorldObject* objectOf(const btCollisionObject* o) {
    return o ? static_cast<WorldObject*>(o->getUserPointer()) : nullptr;
}

// Bullet's damping multiplies velocity by (1 - d)^dt; ours by 1 / (1 + k dt) per step.
float bulletDamping(float k);

}  // namespace physics_detail
}  // namespace sb
