#pragma once
// A rigid body: moves its object by the physics world, with the colliders of the object and of
// its descendants that have no body of their own. Its centre of mass is the centre of its
// colliders (the one collider's centre, or the mean of several).
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/data/TypeRegistry.h"

namespace sb {

class PhysicsWorld;
namespace physics_detail {
struct WorldObject;
}

// Axes a body may not move along or turn about (world axes).
enum class RigidbodyConstraints : uint32_t {
    None = 0,
    FreezePositionX = 1u << 0,
    FreezePositionY = 1u << 1,
    FreezePositionZ = 1u << 2,
    FreezeRotationX = 1u << 3,
    FreezeRotationY = 1u << 4,
    FreezeRotationZ = 1u << 5,
    FreezePosition = 0x7,
    FreezeRotation = 0x38,
    FreezeAll = 0x3F,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return RigidbodyConstraints(uint32_t(a) | uint32_t(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return RigidbodyConstraints(uint32_t(a) & uint32_t(b));
}
constexpr bool any(RigidbodyConstraints c) { return uint32_t(c) != 0; }

// In files a list of names ("FreezeRotationX", ..., or "FreezeRotation", "FreezeAll").
template <>
struct FieldTraits<RigidbodyConstraints> {
    static const char* kind() { return "constraints"; }
    static Json write(RigidbodyConstraints c);
    static void read(RigidbodyConstraints& c, const Json& j, ReadContext& ctx);
};

class Rigidbody : public Component {
public:
    float mass() const { return mass_; }
    void setMass(float mass);
    // Damping k: every physics step multiplies the velocity by 1 / (1 + k × step).
    float linearDamping() const { return linearDamping_; }
    void setLinearDamping(float damping);
    float angularDamping() const { return angularDamping_; }
    void setAngularDamping(float damping);
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool use);
    // A kinematic body is moved by its transform (or movePosition/moveRotation) and pushes
    // dynamic bodies. Switching keeps the pose; becoming dynamic starts from rest.
    bool isKinematic() const { return isKinematic_; }
    void setKinematic(bool kinematic);
    RigidbodyConstraints constraints() const { return constraints_; }
    void setConstraints(RigidbodyConstraints constraints);
    // Swept collision against the world, for small fast bodies that would pass through walls.
    bool continuousCollision() const { return continuousCollision_; }
    void setContinuousCollision(bool continuous);

    // Metres per second, of the centre of mass.
    Vec3 velocity() const;
    void setVelocity(const Vec3& velocity);
    // Radians per second about the world axes.
    Vec3 angularVelocity() const;
    void setAngularVelocity(const Vec3& velocity);

    // Instant changes of momentum (mass × m/s) and of angular momentum.
    void addImpulse(const Vec3& impulse);
    void addImpulseAtPosition(const Vec3& impulse, const Vec3& worldPoint);
    void addTorqueImpulse(const Vec3& torqueImpulse);

    // The pose the body takes at the next physics step (a kinematic body moves there smoothly).
    void movePosition(const Vec3& position);
    void moveRotation(const Quat& rotation);

    Vec3 position() const;
    Quat rotation() const;
    Vec3 worldCenterOfMass() const;
    bool isSleeping() const;
    void wakeUp();

    void OnEnable() override;
    void OnDisable() override;

    static void describe(TypeBuilder<Rigidbody>& t);

private:
    friend class PhysicsWorld;
    friend struct physics_detail::WorldObject;

    void settingsChanged();
    // Whether a value from code is finite; warns once per body when it is not.
    bool takes(bool finite, const char* what);

    float mass_ = 1.0f;
    float linearDamping_ = 0.0f;
    float angularDamping_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
    bool continuousCollision_ = false;

    // While the body is not in a world, its velocities wait here.
    Vec3 velocity_{0};
    Vec3 angularVelocity_{0};

    PhysicsWorld* world_ = nullptr;
    physics_detail::WorldObject* object_ = nullptr;
};

}  // namespace sb
