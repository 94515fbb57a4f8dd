#pragma once
// Scene queries on the active scene's physics world, and what contact callbacks receive.
#include "engine/core/Math.h"
#include "engine/core/Tags.h"

namespace sb {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

// The nearest thing a ray or a sweep met.
struct RaycastHit {
    Collider* collider = nullptr;
    Vec3 point{0};   // on the collider's surface
    Vec3 normal{0};  // the surface normal there
    float distance = 0;  // along the direction: to the point for a ray, of the sphere's centre for a sweep

    Rigidbody* rigidbody() const;
    GameObject* gameObject() const;
    Transform* transform() const;
};

// Handed to OnCollisionEnter of the scripts on each collider's own object, describing the other.
struct Collision {
    Collider* collider = nullptr;     // the other collider
    GameObject* gameObject = nullptr; // its object
    Rigidbody* rigidbody = nullptr;   // its body, if it has one
    Vec3 point{0};                    // where they touch
    Vec3 normal{0};                   // the other's surface normal there, pointing toward this collider
    Vec3 relativeVelocity{0};         // the other's velocity minus this one's, just before they met
};

// Whether a query sees trigger colliders.
enum class QueryTriggers { Ignore, Collide };

class Physics {
public:
    // The nearest collider on `mask` along the ray, within maxDistance. A collider that the ray
    // starts inside is not seen; switched-off colliders and inactive objects never are.
    static bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                        LayerMask mask = LayerMask::defaultRaycast(), QueryTriggers triggers = QueryTriggers::Ignore);
    static bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                        LayerMask mask = LayerMask::defaultRaycast(), QueryTriggers triggers = QueryTriggers::Ignore);
    // A sphere of `radius` moved from origin along direction; its centre travels at most
    // maxDistance, so surfaces up to maxDistance + radius ahead are touched. Colliders that the
    // sphere already overlaps where it starts are not seen.
    static bool sphereCast(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                           RaycastHit& hit, LayerMask mask = LayerMask::defaultRaycast(),
                           QueryTriggers triggers = QueryTriggers::Ignore);

    // The active scene's gravity (its settings' "gravity", (0, -9.81, 0) by default).
    static Vec3 gravity();

    // The layer collision matrix of the active scene: every pair collides unless told otherwise.
    static void ignoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool getIgnoreLayerCollision(int layerA, int layerB);
};

}  // namespace sb
