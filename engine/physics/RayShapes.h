#pragma once
// Exact ray tests against the world's shapes, in place of Bullet's general convex casts (which
// cost most of a query and miss rounded surfaces by millimetres). Inside the physics module only.
#include <btBulletDynamicsCommon.h>

namespace sb::physics_detail {

struct ShapeHit {
    float distance = 0;      // along the unit direction
    btVector3 normal{0, 0, 0};  // world space
    int child = 0;           // index inside a compound shape
};

// The nearest hit of the ray from + t·dir (dir of unit length), 0 < t <= maxDistance, on a shape
// placed at `pose`. A ray that starts inside a shape (or a compound's child) does not see it.
// `acceptChild` filters a compound's children.
bool rayShape(const btCollisionShape& shape, const btTransform& pose, const btVector3& from, const btVector3& dir,
              float maxDistance, ShapeHit& hit, bool (*acceptChild)(const void*, int) = nullptr,
              const void* context = nullptr);

}  // namespace sb::physics_detail
