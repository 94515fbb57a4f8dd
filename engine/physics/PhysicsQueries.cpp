// The physics world's queries: rays tested exactly against each shape the broadphase meets,
// sphere sweeps through Bullet.
#include "engine/physics/PhysicsWorldImpl.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RayShapes.h"

namespace sb {

using namespace physics_detail;

namespace {

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Filters in two stages: accepts judges a whole object, and acceptsChild then judges the single
// child hit in a compound, whose colliders may lie on different layers.
struct QueryFilter {
    uint32_t mask;
    bool triggers;
    bool accepts(const WorldObject* o) const {
        if (!o || o->colliders.empty()) return false;
        if (o->trigger && !triggers) return false;
        if (o->compound) return true;  // each child is tested on its own layer
        return (mask >> o->colliders[0]->gameObject()->layer()) & 1u;
    }
    bool acceptsChild(const WorldObject* o, int index) const {
        if (!o->compound) return true;
        Collider* c = o->colliderAt(index);
        return c && ((mask >> c->gameObject()->layer()) & 1u);
    }
};

// The broadphase walks the ray; each object met is tested exactly, the nearest kept.
struct RayCallback : btBroadphaseRayCallback {
    QueryFilter filter;
    btVector3 from, dir;
    // Starts as the ray's full length and shrinks to the nearest hit, so it is both the search
    // limit and the result.
    float best;
    Collider* collider = nullptr;
    btVector3 normal{0, 0, 0};

    // Expects a unit direction, so that lengths along the ray are world distances. The inverse and
    // signs are what Bullet's box tests read.
    RayCallback(const btVector3& f, const btVector3& d, float length, QueryFilter q)
        : filter(q), from(f), dir(d), best(length) {
        for (int i = 0; i < 3; ++i) {
            // An axis the ray does not move along gets a huge inverse instead of a division by
            // zero.
            m_rayDirectionInverse[i] = d[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / d[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = length;
    }
    // Static because rayShape takes a plain function pointer; self is the callback passed beside
    // it. It relies on current, which process sets before the call.
    static bool childOnMask(const void* self, int index) {
        auto* cb = static_cast<const RayCallback*>(self);
        return cb->filter.acceptsChild(cb->current, index);
    }
    const WorldObject* current = nullptr;
    bool process(const btBroadphaseProxy* proxy) override {
        auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const WorldObject* o = objectOf(object);
        if (!filter.accepts(o)) return true;
        current = o;
        ShapeHit hit;
        // A reported hit replaces the last one without a comparison, so rayShape must report only
        // hits within best.
        if (rayShape(*object->getCollisionShape(), object->getWorldTransform(), from, dir, best, hit,
                     o->compound ? &childOnMask : nullptr, this)) {
            best = hit.distance;
            // A tree walk that begins after this, such as the second of the broadphase's two, can
            // then skip boxes beyond the nearest hit.
            m_lambda_max = best;
            collider = o->colliderAt(hit.child);
            normal = hit.normal;
        }
        return true;
    }
};

struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    QueryFilter filter;
    Collider* collider = nullptr;
    SweepCallback(const btVector3& from, const btVector3& to, QueryFilter f)
        : ClosestConvexResultCallback(from, to), filter(f) {}
    // Replaces Bullet's own group and mask test with the query's layers and trigger choice.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.accepts(objectOf(static_cast<const btCollisionObject*>(proxy->m_clientObject)));
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        // What the sphere overlaps where it starts is not in its way.
        if (r.m_hitFraction <= 0) return m_closestHitFraction;
        const WorldObject* o = objectOf(r.m_hitCollisionObject);
        // For a compound this field carries the child index. Without shape info index 0 is used,
        // and colliderAt ignores the index for a single shape.
        int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
        // Returning the present fraction leaves the nearest hit as it was, so the sweep goes on
        // past a child on an unwanted layer.
        if (!filter.acceptsChild(o, index)) return m_closestHitFraction;
        collider = o->colliderAt(index);
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }
};

// Shared checks of both casts. Refuses non-finite vectors, a NaN, zero or negative distance and a
// direction that normalises to zero. An infinite distance is accepted but cut to 1.0e5, as the end
// point has to be finite.
bool prepare(const Vec3& origin, const Vec3& direction, float& maxDistance, Vec3& dir) {
    if (!finite(origin) || !finite(direction) || std::isnan(maxDistance) || !(maxDistance > 0)) return false;
    dir = math::normalized(direction);
    if (dir == Vec3(0)) return false;
    if (!std::isfinite(maxDistance)) maxDistance = 1.0e5f;
    return true;
}

}  // namespace

// Lists the objects whose proxies are not in Bullet's fixed tree, where it puts those that have
// stood still for a while. A compound gets a null owner, because its children may be on several
// layers.
void PhysicsWorld::Impl::noteRecentMovers() {
    recentMoversDirty = false;
    recentMovers.clear();
    for (auto& o : objects) {
        if (!o->inWorld || o->colliders.empty()) continue;
        auto* proxy = static_cast<const btDbvtProxy*>(o->body->getBroadphaseHandle());
        if (proxy && proxy->stage != btDbvtBroadphase::STAGECOUNT)
            recentMovers.push_back({o->compound ? nullptr : o->colliders[0]->gameObject(), o->trigger});
    }
}

bool PhysicsWorld::Impl::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit* hit, LayerMask mask,
                                 QueryTriggers triggers) {
    Vec3 dir;
    if (!prepare(origin, direction, maxDistance, dir)) return false;
    // Applies pending changes first, so the ray meets the shapes as the scene now has them.
    flush();
    btVector3 from = toBt(origin), d = toBt(dir);
    RayCallback cb(from, d, maxDistance, {mask.bits, triggers == QueryTriggers::Collide});
    if (recentMoversDirty) noteRecentMovers();
    bool movers = false;
    // Looks for one recent mover the query could accept; a null owner counts as a match. With a
    // mask of layer 3 alone and a single mover on layer 5, movers stays false and only the fixed
    // tree is walked.
    for (const RecentMover& m : recentMovers)
        if ((!m.trigger || cb.filter.triggers) && (!m.owner || ((mask.bits >> m.owner->layer()) & 1u))) {
            movers = true;
            break;
        }
    if (movers) {
        broadphase.rayTest(from, from + d * maxDistance, cb);
    } else {
        // Only what has stood still may be hit: Bullet's walk of its tree, without the other.
        struct Leaves : btDbvt::ICollide {
            RayCallback& cb;
            explicit Leaves(RayCallback& c) : cb(c) {}
            void Process(const btDbvtNode* leaf) override { cb.process(static_cast<const btBroadphaseProxy*>(leaf->data)); }
        } leaves(cb);
        const btDbvt& still = broadphase.m_sets[btDbvtBroadphase::FIXED_SET];
        // The zero vectors add no thickness to the ray. rayStack is a member, so its storage is
        // reused from one ray to the next.
        still.rayTestInternal(still.m_root, from, from + d * maxDistance, cb.m_rayDirectionInverse, cb.m_signs,
                              cb.m_lambda_max, btVector3(0, 0, 0), btVector3(0, 0, 0), rayStack, leaves);
    }
    if (!cb.collider) return false;
    if (hit) {
        hit->collider = cb.collider;
        // Holds because dir has unit length and best is a distance along it.
        hit->point = origin + dir * cb.best;
        hit->normal = math::normalized(fromBt(cb.normal));
        hit->distance = cb.best;
    }
    return true;
}

// Moves a sphere along the ray and reports the first surface in its way, passing over anything it
// already overlaps at the start. The radius must be positive and finite.
bool PhysicsWorld::Impl::sphereCast(const Vec3& origin, float radius, const Vec3& direction, float maxDistance, RaycastHit* hit,
                                    LayerMask mask, QueryTriggers triggers) {
    Vec3 dir;
    if (!prepare(origin, direction, maxDistance, dir) || !(radius > 0) || !std::isfinite(radius)) return false;
    flush();
    // A little past the end, so that a surface the sphere just touches there is found.
    const float skin = 1e-3f;
    float length = maxDistance + skin;
    btSphereShape sphere(radius);
    btTransform from(btQuaternion::getIdentity(), toBt(origin));
    btTransform to(btQuaternion::getIdentity(), toBt(origin + dir * length));
    SweepCallback cb(from.getOrigin(), to.getOrigin(), {mask.bits, triggers == QueryTriggers::Collide});
    world.convexSweepTest(&sphere, from, to, cb, 0);
    if (!cb.hasHit() || !cb.collider) return false;
    // The fraction is of the lengthened sweep, so it is scaled by length, not maxDistance.
    float distance = cb.m_closestHitFraction * length;
    // Half the skin is tolerated. For a maxDistance of 10, a hit at 10.0004 counts and is reported
    // as 10, while one at 10.0008 is a miss.
    if (distance > maxDistance + skin * 0.5f) return false;
    if (hit) {
        hit->collider = cb.collider;
        // This is the contact point on the surface, not the sphere's centre; the centre is at
        // origin + dir * distance.
        hit->point = fromBt(cb.m_hitPointWorld);
        hit->normal = math::normalized(fromBt(cb.m_hitNormalWorld));
        hit->distance = std::min(distance, maxDistance);
    }
    return true;
}

}  // namespace sb
