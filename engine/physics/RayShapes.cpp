/*
 * Finds where a ray first enters a box, sphere or capsule, or a compound of them, by solving for
 * the entry distance directly. rayShape is the way in: it carries the ray into the shape's own
 * frame, hands it to the solver for that shape and turns the normal back to world space. A
 * compound calls rayShape again for its children, with a distance limit that shrinks at each hit.
 * Poses are taken as rigid, so a distance found in the local frame holds in the world unchanged.
 */
#include "engine/physics/RayShapes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sb::physics_detail {

namespace {

// Compared with one direction component in rayBox but with a squared length in rayCapsule, where
// it stands for a sideways part of about 1e-6.
constexpr float kParallel = 1e-12f;

// In the shape's own frame: o the start, d the unit direction.
bool rayBox(const btVector3& o, const btVector3& d, const btVector3& half, float maxT, float& t, btVector3& n) {
    // Strictly inside only. A start exactly on a face passes here but is dropped at the end, where
    // its entry distance is not above 0.
    if (std::abs(o.x()) < half.x() && std::abs(o.y()) < half.y() && std::abs(o.z()) < half.z()) return false;
    float near = -std::numeric_limits<float>::infinity(), far = std::numeric_limits<float>::infinity();
    int axis = -1;
    float sign = 0;
    for (int i = 0; i < 3; ++i) {
        // Parallel to this pair of faces: the ray is between them all along or not at all, and
        // dividing by d[i] would blow up.
        if (std::abs(d[i]) < kParallel) {
            if (std::abs(o[i]) > half[i]) return false;
            continue;
        }
        // The box is where the three slabs overlap, so the entry is the latest t1 and the exit the
        // earliest t2. With half extents of 1, a start at x = -3 and direction +X, x gives 2 and
        // 4; y and z are skipped, so the hit is at 2 with normal (-1, 0, 0).
        float t1 = (-half[i] - o[i]) / d[i], t2 = (half[i] - o[i]) / d[i];
        float s = -1;  // entering through the face that looks against the ray
        if (t1 > t2) {
            std::swap(t1, t2);
            s = 1;
        }
        if (t1 > near) {
            near = t1;
            axis = i;
            sign = s;
        }
        far = std::min(far, t2);
        if (near > far) return false;
    }
    if (axis < 0 || near <= 0 || near > maxT) return false;
    t = near;
    n = btVector3(0, 0, 0);
    n[axis] = sign;
    return true;
}

// Entry into a sphere of radius r at c; the start outside it.
bool raySphere(const btVector3& o, const btVector3& d, const btVector3& c, float r, float& t) {
    // The smaller root of t² + 2bt + k = 0, which needs d of unit length. From 5 away, straight at
    // a sphere of radius 2: b = -5, k = 21, disc = 4, so t = 5 - 2 = 3.
    btVector3 oc = o - c;
    float b = oc.dot(d), k = oc.length2() - r * r;
    float disc = b * b - k;
    if (disc < 0) return false;
    t = -b - std::sqrt(disc);
    return t > 0;
}

// A capsule along Y: a cylinder of radius r between y = -h and h, with a sphere at each end.
bool rayCapsule(const btVector3& o, const btVector3& d, float r, float h, float maxT, float& t, btVector3& n) {
    // The point of the axis segment nearest the start; closer to it than r means the start is
    // inside the capsule.
    btVector3 axisPoint(0, std::clamp(o.y(), -h, h), 0);
    if ((o - axisPoint).length2() < r * r) return false;
    float best = std::numeric_limits<float>::infinity();
    float a = d.x() * d.x() + d.z() * d.z();
    // A ray that runs along Y cannot enter through the side, so only the end spheres are left to
    // try.
    if (a > kParallel) {
        float b = o.x() * d.x() + o.z() * d.z();
        float k = o.x() * o.x() + o.z() * o.z() - r * r;
        float disc = b * b - a * k;
        if (disc >= 0) {
            float tc = (-b - std::sqrt(disc)) / a;
            // The roots belong to an endless cylinder, so the hit counts only between the two
            // ends.
            float y = o.y() + tc * d.y();
            if (tc > 0 && std::abs(y) <= h) {
                best = tc;
                btVector3 p = o + d * tc;
                n = btVector3(p.x(), 0, p.z()) / r;
            }
        }
    }
    // Entering the union of convex pieces from outside: the earliest entry into any of them.
    for (float side : {-1.0f, 1.0f}) {
        btVector3 c(0, side * h, 0);
        float ts;
        if (raySphere(o, d, c, r, ts) && ts < best) {
            best = ts;
            n = (o + d * ts - c) / r;
        }
    }
    if (!(best <= maxT)) return false;
    t = best;
    return true;
}

}  // namespace

// `hit` is written only when the result is true. The filter is not handed down, so a compound
// inside a compound has all its children tested.
bool rayShape(const btCollisionShape& shape, const btTransform& pose, const btVector3& from, const btVector3& dir,
              float maxDistance, ShapeHit& hit, bool (*acceptChild)(const void*, int), const void* context) {
    if (shape.getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
        const auto& compound = static_cast<const btCompoundShape&>(shape);
        bool found = false;
        for (int i = 0; i < compound.getNumChildShapes(); ++i) {
            if (acceptChild && !acceptChild(context, i)) continue;
            ShapeHit h;
            if (rayShape(*compound.getChildShape(i), pose * compound.getChildTransform(i), from, dir, maxDistance, h)) {
                // Each hit lowers the limit for the children after it: hits at 5, 7 and 3 leave 5,
                // then refuse 7, then take 3. At equal distance the later child wins.
                maxDistance = h.distance;
                hit = h;
                // Set after the copy, as the inner call leaves its own child index in h.
                hit.child = i;
                found = true;
            }
        }
        return found;
    }
    btTransform inv = pose.inverse();
    // The start is a point and takes the whole transform; the direction takes the rotation alone
    // and so keeps its unit length.
    btVector3 o = inv * from, d = inv.getBasis() * dir;
    float t = 0;
    btVector3 n;
    bool found = false;
    switch (shape.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE:
            // Bullet keeps a box's half extents shrunk by the collision margin; this getter adds
            // it back to give the full size.
            found = rayBox(o, d, static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin(), maxDistance, t, n);
            break;
        case SPHERE_SHAPE_PROXYTYPE: {
            float r = static_cast<const btSphereShape&>(shape).getRadius();
            found = o.length2() >= r * r && raySphere(o, d, btVector3(0, 0, 0), r, t) && t <= maxDistance;
            if (found) n = (o + d * t) / r;
            break;
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& capsule = static_cast<const btCapsuleShape&>(shape);
            // The half height is that of the straight part without the end spheres, as rayCapsule
            // expects, and the capsule has to stand along its local Y.
            found = rayCapsule(o, d, capsule.getRadius(), capsule.getHalfHeight(), maxDistance, t, n);
            break;
        }
        default:
            return false;
    }
    if (!found) return false;
    hit.distance = t;
    hit.normal = pose.getBasis() * n;
    hit.child = 0;
    return true;
}

}  // namespace sb::physics_detail
