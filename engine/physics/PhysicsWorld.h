#pragma once
// The physics world of one scene, on Bullet. Colliders, bodies and joints register here when
// they are switched on and leave when they are switched off; the world takes them in lazily
// (before a step or a query), so a scene that wakes a hundred bodies builds each once.
#include <memory>

#include "engine/core/Scene.h"
#include "engine/physics/Physics.h"

namespace sb {

class Collider;
class Rigidbody;
class BallJoint;

class PhysicsWorld : public SceneSystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    void physicsStep(float dt) override;
    void sceneUnloading() override;

    // The two halves of physicsStep: pose sync, one Bullet step and the write-back; then the
    // contact pairs compared with the previous step's and the callbacks they call for.
    void simulate(float dt);
    void sendEvents();

    Vec3 gravity();
    void setLayersCollide(int layerA, int layerB, bool collide);
    bool layersCollide(int layerA, int layerB) const;

    bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit* hit, LayerMask mask,
                 QueryTriggers triggers);
    bool sphereCast(const Vec3& origin, float radius, const Vec3& direction, float maxDistance, RaycastHit* hit,
                    LayerMask mask, QueryTriggers triggers);

    // Brings pending registrations and shape changes into Bullet.
    void flush();

    // Called by the components.
    void colliderEnabled(Collider* c);
    void colliderDisabled(Collider* c);
    void colliderShapeChanged(Collider* c);
    void colliderFrictionChanged(Collider* c);
    void bodyEnabled(Rigidbody* b);
    void bodyDisabled(Rigidbody* b);
    void bodyKinematicChanged(Rigidbody* b);
    void bodySettingsChanged(Rigidbody* b);
    void jointEnabled(BallJoint* j);
    void jointDisabled(BallJoint* j);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace sb
