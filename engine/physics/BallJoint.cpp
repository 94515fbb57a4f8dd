/*
 * Keeps the joint registered with its scene's PhysicsWorld from enable to disable, and describes
 * its fields to the type registry.
 */
#include "engine/physics/BallJoint.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace sb {

static ComponentType<BallJoint> registration("BallJoint");

void BallJoint::describe(TypeBuilder<BallJoint>& t) {
    t.require("Rigidbody");
    t.field("connectedBody", &BallJoint::connectedBody)
        .tooltip("The body this one hangs on; none holds it to its place in the world.");
    t.field("anchor", &BallJoint::anchor).tooltip("The joint's point in this object's frame.").range(-1e6f, 1e6f);
}

void BallJoint::OnEnable() {
    world_ = &scene()->system<PhysicsWorld>();
    world_->jointEnabled(this);
}

void BallJoint::OnDisable() {
    if (world_) world_->jointDisabled(this);
    // With the pointer cleared, a repeated disable does not reach the world again.
    world_ = nullptr;
}

}  // namespace sb
