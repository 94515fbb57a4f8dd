/*
 * Gives box, sphere and capsule colliders their sizes, world bounds and triangle meshes, and keeps
 * the physics world told of changes. Setters check a value, store it and notify the world through
 * world_, which is set only between OnEnable and OnDisable. Each shape's scaledHalfExtents turns
 * its raw size and the object's scale into world half sizes, and both bounds() and appendTriangles
 * build on that result, so the two agree.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace sb {

static ComponentType<Collider> colliderRegistration("Collider");
static ComponentType<BoxCollider> boxRegistration("BoxCollider", "Collider");
static ComponentType<SphereCollider> sphereRegistration("SphereCollider", "Collider");
static ComponentType<CapsuleCollider> capsuleRegistration("CapsuleCollider", "Collider");

namespace {
constexpr float kMinDimension = 0.001f;

Vec3 absScale(const Vec3& s) { return glm::abs(s); }

// Appends the unit primitive's triangles, mapped by `m`.
void appendMapped(const std::vector<Vec3>& unitVerts, const std::vector<int>& unitTris, const Mat4& m,
                  std::vector<Vec3>& vertices, std::vector<int>& indices) {
    // The lists may already hold other colliders' triangles, so this shape's indices are shifted
    // past the vertices present before it.
    int base = int(vertices.size());
    for (const Vec3& v : unitVerts) vertices.push_back(Vec3(m * Vec4(v, 1)));
    for (int i : unitTris) indices.push_back(base + i);
}

// A latitude-longitude sphere of radius r whose halves sit `halfGap` above and below the centre:
// a sphere for 0, a capsule otherwise.
void roundedPrimitive(float r, float halfGap, std::vector<Vec3>& verts, std::vector<int>& tris) {
    constexpr int kSegments = 12, kRings = 4;  // rings per half, the equator's included
    verts.push_back({0, halfGap + r, 0});
    auto pushRing = [&](int i, float shift) {
        // The angle down from the top pole: ring 4 lies at 90 degrees, on the equator, and ring 7
        // is the last before the bottom pole.
        float phi = math::kPi * 0.5f * float(i) / float(kRings);
        for (int s = 0; s < kSegments; ++s) {
            float theta = 2 * math::kPi * float(s) / float(kSegments);
            verts.push_back({std::cos(theta) * std::sin(phi) * r, std::cos(phi) * r + shift,
                             std::sin(theta) * std::sin(phi) * r});
        }
    };
    for (int i = 1; i <= kRings; ++i) pushRing(i, halfGap);
    // The equator ring is pushed a second time, shifted down. In a capsule the band between the
    // two copies is the straight wall; in a sphere they coincide and that band has no area.
    for (int i = kRings; i < 2 * kRings; ++i) pushRing(i, -halfGap);
    verts.push_back({0, -halfGap - r, 0});
    const int rings = 2 * kRings;
    // Vertex 0 is the top pole, hence the 1. The remainder closes the ring: at(0, 12) is vertex 1
    // again, the same as at(0, 0).
    auto at = [&](int ring, int s) { return 1 + ring * kSegments + (s % kSegments); };
    // The orders here and below keep the faces counter-clockwise seen from outside, as the box's
    // are.
    for (int s = 0; s < kSegments; ++s) tris.insert(tris.end(), {0, at(0, s + 1), at(0, s)});
    for (int ring = 0; ring + 1 < rings; ++ring)
        for (int s = 0; s < kSegments; ++s) {
            int a = at(ring, s), b = at(ring, s + 1), c = at(ring + 1, s), d = at(ring + 1, s + 1);
            tris.insert(tris.end(), {a, b, d, a, d, c});
        }
    int last = int(verts.size()) - 1;
    for (int s = 0; s < kSegments; ++s) tris.insert(tris.end(), {last, at(rings - 1, s), at(rings - 1, s + 1)});
}
}  // namespace

bool Bounds::contains(const Vec3& p) const {
    // The box is aligned to the world axes, and a point exactly on its surface counts as inside.
    Vec3 d = glm::abs(p - center);
    return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
}

void Collider::describe(TypeBuilder<Collider>& t) {
    t.property("isTrigger", &Collider::isTrigger, &Collider::setTrigger)
        .tooltip("A trigger reports what enters, stays and leaves, and stops nothing.");
    t.property("center", &Collider::center, &Collider::setCenter)
        .tooltip("The shape's centre in the object's frame.")
        .range(-1e6f, 1e6f);
    t.property("friction", &Collider::friction, &Collider::setFriction).range(0, 1);
}

void Collider::setTrigger(bool trigger) {
    if (trigger == isTrigger_) return;
    // A collider that changes kind leaves the world and comes back as the other kind.
    bool registered = world_ != nullptr;
    if (registered) world_->colliderDisabled(this);
    // The flag flips between the two calls, so the world removes the collider under its old kind
    // and adds it under the new one.
    isTrigger_ = trigger;
    if (registered && isActiveAndEnabled()) world_->colliderEnabled(this);
}

bool Collider::takes(bool finite, const char* what) {
    // The setters return on false before storing anything, so the last good value stays in place.
    if (finite) return true;
    warnOnce(std::string(what) + " that is not a finite number was ignored");
    return false;
}

float Collider::notNegative(float size, const char* what) {
    if (size >= 0) return size;
    warnOnce(std::string("a negative ") + what + " is taken as 0");
    return 0;
}

void Collider::setCenter(const Vec3& center) {
    // An unchanged value returns before the world is asked to update the shape. A NaN equals
    // nothing, so it still reaches the finite check.
    if (center == center_ || !takes(math::isFinite(center), "a centre")) return;
    center_ = center;
    shapeChanged();
}

void Collider::setFriction(float friction) {
    if (!takes(std::isfinite(friction), "a friction")) return;
    // Unlike sizes, a negative friction becomes 0 without a warning.
    friction_ = std::max(0.0f, friction);
    if (world_) world_->colliderFrictionChanged(this);
}

void Collider::shapeChanged() {
    // Without a world the collider is not registered, and the setter's stored value is all that
    // changes.
    if (world_) world_->colliderShapeChanged(this);
}

Rigidbody* Collider::attachedRigidbody() const {
    // The search starts at the collider's own object and the nearest active body wins; a disabled
    // one is passed over and the climb goes on. Null means that no active body carries this
    // collider.
    for (Transform* t = transform(); t; t = t->parent())
        if (auto* rb = t->gameObject()->getComponent<Rigidbody>(); rb && rb->isActiveAndEnabled()) return rb;
    return nullptr;
}

Vec3 Collider::worldCenter() const {
    Transform* t = transform();
    // Scale applies first, then rotation, then position: a centre of (1, 0, 0) under a scale of 2
    // and a turn of 90 degrees about Y lies at (0, 0, -2) from the pivot.
    return t->position() + t->rotation() * (t->lossyScale() * center_);
}

Bounds Collider::bounds() const {
    Transform* t = transform();
    Vec3 half = scaledHalfExtents(t->lossyScale());
    Mat3 r = glm::mat3_cast(t->rotation());
    // Absolute rotation columns add up how far each local half extent reaches along each world
    // axis. Half extents of (1, 1, 1) turned 45 degrees about Y give about 1.41 along X and Z. For
    // a turned sphere or capsule the result encloses the shape but can be larger than it.
    Mat3 a(glm::abs(r[0]), glm::abs(r[1]), glm::abs(r[2]));
    Bounds b;
    b.center = worldCenter();
    b.extents = a * half;
    return b;
}

void Collider::OnEnable() {
    world_ = &scene()->system<PhysicsWorld>();
    world_->colliderEnabled(this);
}

void Collider::OnDisable() {
    if (world_) world_->colliderDisabled(this);
    // A null pointer marks the collider as unregistered, which setTrigger, setFriction and
    // shapeChanged test before calling the world.
    world_ = nullptr;
}

// Box.

void BoxCollider::describe(TypeBuilder<BoxCollider>& t) {
    t.property("size", &BoxCollider::size, &BoxCollider::setSize).range(0, 1e4f);
}

void BoxCollider::setSize(const Vec3& size) {
    if (size == size_ || !takes(math::isFinite(size), "a size")) return;
    // Each axis is clamped by itself: (2, -1, 3) is stored as (2, 0, 3).
    size_ = Vec3(notNegative(size.x, "size"), notNegative(size.y, "size"), notNegative(size.z, "size"));
    shapeChanged();
}

Vec3 BoxCollider::scaledHalfExtents(const Vec3& scale) const {
    // A size of (2, 0, 4) under a scale of (1, 1, -1) gives (1, 0.001, 2).
    return glm::max(absScale(scale) * glm::abs(size_) * 0.5f, Vec3(kMinDimension));
}

void BoxCollider::appendTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const {
    static const std::vector<Vec3> corners = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                              {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    // Counter-clockwise seen from outside.
    static const std::vector<int> tris = {0, 3, 2, 0, 2, 1, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                                          3, 7, 6, 3, 6, 2, 0, 4, 7, 0, 7, 3, 1, 2, 6, 1, 6, 5};
    Transform* t = transform();
    Vec3 half = scaledHalfExtents(t->lossyScale());
    // The corners lie at plus and minus 1, so scaling by the half extents gives the full box.
    // Those are positive even under a mirrored scale, which keeps the faces turned outward.
    Mat4 m = glm::translate(Mat4(1), worldCenter()) * glm::mat4_cast(t->rotation()) * glm::scale(Mat4(1), half);
    appendMapped(corners, tris, m, vertices, indices);
}

// Sphere.

void SphereCollider::describe(TypeBuilder<SphereCollider>& t) {
    t.property("radius", &SphereCollider::radius, &SphereCollider::setRadius).range(0, 1e4f);
}

void SphereCollider::setRadius(float radius) {
    if (radius == radius_ || !takes(std::isfinite(radius), "a radius")) return;
    radius_ = notNegative(radius, "radius");
    shapeChanged();
}

Vec3 SphereCollider::scaledHalfExtents(const Vec3& scale) const {
    Vec3 s = absScale(scale);
    // The largest axis sets the radius so that the shape stays round: a radius of 0.5 under a
    // scale of (1, 3, 2) becomes 1.5.
    return Vec3(std::max(kMinDimension, std::abs(radius_) * std::max({s.x, s.y, s.z})));
}

void SphereCollider::appendTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const {
    std::vector<Vec3> verts;
    std::vector<int> tris;
    roundedPrimitive(scaledHalfExtents(transform()->lossyScale()).x, 0, verts, tris);
    // The matrix carries no scale, because the radius passed above already includes it.
    Mat4 m = glm::translate(Mat4(1), worldCenter()) * glm::mat4_cast(transform()->rotation());
    appendMapped(verts, tris, m, vertices, indices);
}

// Capsule.

void CapsuleCollider::describe(TypeBuilder<CapsuleCollider>& t) {
    t.property("radius", &CapsuleCollider::radius, &CapsuleCollider::setRadius).range(0, 1e4f);
    t.property("height", &CapsuleCollider::height, &CapsuleCollider::setHeight)
        .tooltip("The whole length along the local Y axis, caps included.")
        .range(0, 1e4f);
}

void CapsuleCollider::setRadius(float radius) {
    if (radius == radius_ || !takes(std::isfinite(radius), "a radius")) return;
    radius_ = notNegative(radius, "radius");
    shapeChanged();
}

void CapsuleCollider::setHeight(float height) {
    if (height == height_ || !takes(std::isfinite(height), "a height")) return;
    height_ = notNegative(height, "height");
    shapeChanged();
}

Vec3 CapsuleCollider::scaledHalfExtents(const Vec3& scale) const {
    Vec3 s = absScale(scale);
    // The wider of X and Z sets the radius, which keeps the cross-section a circle; Y stretches
    // only the height.
    float r = std::max(kMinDimension, std::abs(radius_) * std::max(s.x, s.z));
    // The caps need at least one radius each way. Radius 0.5 and height 2 under a scale of (3, 1,
    // 1) give a radius of 1.5 and a half height raised from 1 to 1.5, which is a sphere.
    float halfHeight = std::max(r, std::abs(height_) * s.y * 0.5f);
    return Vec3(r, halfHeight, r);
}

void CapsuleCollider::appendTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const {
    Vec3 half = scaledHalfExtents(transform()->lossyScale());
    std::vector<Vec3> verts;
    std::vector<int> tris;
    // What remains of the half height above the radius is half the straight part: 1 - 0.5 = 0.5
    // for a radius of 0.5 and a height of 2, unscaled. The floor in scaledHalfExtents keeps it
    // from going negative.
    roundedPrimitive(half.x, half.y - half.x, verts, tris);
    Mat4 m = glm::translate(Mat4(1), worldCenter()) * glm::mat4_cast(transform()->rotation());
    appendMapped(verts, tris, m, vertices, indices);
}

}  // namespace sb
