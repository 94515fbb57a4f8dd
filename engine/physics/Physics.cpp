/*
 * Forwards scene queries and layer settings to the physics world of the scene that is active at
 * the moment of the call. Nothing is cached here, so each call looks the world up again, and
 * without an engine or a scene it falls back to a plain answer.
 */
#include "engine/physics/Physics.h"

#include "engine/core/EngineCore.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace sb {

namespace {
PhysicsWorld* activeWorld() {
    EngineCore* engine = EngineCore::currentOrNull();
    Scene* scene = engine ? engine->scene() : nullptr;
    return scene ? &scene->system<PhysicsWorld>() : nullptr;
}
}  // namespace

// The three accessors read through the collider when called, so it must still exist by then; a hit
// that met nothing gives null.
Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
GameObject* RaycastHit::gameObject() const { return collider ? collider->gameObject() : nullptr; }
Transform* RaycastHit::transform() const { return collider ? collider->transform() : nullptr; }

bool Physics::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit, LayerMask mask,
                      QueryTriggers triggers) {
    // Without a world the result is false and `hit` keeps whatever it held, so read it only after
    // true.
    PhysicsWorld* w = activeWorld();
    return w && w->raycast(origin, direction, maxDistance, &hit, mask, triggers);
}

bool Physics::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask,
                      QueryTriggers triggers) {
    PhysicsWorld* w = activeWorld();
    return w && w->raycast(origin, direction, maxDistance, nullptr, mask, triggers);
}

bool Physics::sphereCast(const Vec3& origin, float radius, const Vec3& direction, float maxDistance, RaycastHit& hit,
                         LayerMask mask, QueryTriggers triggers) {
    PhysicsWorld* w = activeWorld();
    return w && w->sphereCast(origin, radius, direction, maxDistance, &hit, mask, triggers);
}

Vec3 Physics::gravity() {
    PhysicsWorld* w = activeWorld();
    return w ? w->gravity() : Vec3(0, -9.81f, 0);
}

// The world stores whether a pair collides, hence the negation: ignore = true passes false.
// Without a world the request is dropped, not kept for a later scene.
void Physics::ignoreLayerCollision(int layerA, int layerB, bool ignore) {
    if (PhysicsWorld* w = activeWorld()) w->setLayersCollide(layerA, layerB, !ignore);
}

bool Physics::getIgnoreLayerCollision(int layerA, int layerB) {
    PhysicsWorld* w = activeWorld();
    return w && !w->layersCollide(layerA, layerB);
}

}  // namespace sb
