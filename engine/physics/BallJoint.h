#pragma once
// A ball-and-socket joint (ragdoll limbs): holds a point of this object's body at the same place
// on the connected body, or in the world when none is set. The point on the connected body is
// taken where the anchor lies when the joint is made (when it is switched on and both bodies are
// in the world); a later change of the fields needs the joint switched off and on. Jointed bodies
// do not collide.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/data/TypeRegistry.h"

namespace sb {

class Rigidbody;
class PhysicsWorld;

class BallJoint : public Component {
public:
    Ref<Rigidbody> connectedBody;
    Vec3 anchor{0};  // in this object's local frame

    void OnEnable() override;
    void OnDisable() override;
    static void describe(TypeBuilder<BallJoint>& t);

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
};

}  // namespace sb
