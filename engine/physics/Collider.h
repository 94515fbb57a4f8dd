#pragma once
// Colliders: the shapes the physics world knows. A collider belongs to the nearest rigid body on
// its object or its ancestors; without one it is static, and code (or a navigation agent) may
// still move it: the world follows its transform.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/data/TypeRegistry.h"

namespace sb {

class Rigidbody;
class PhysicsWorld;
namespace physics_detail {
struct WorldObject;
}

// An axis-aligned box in world space.
struct Bounds {
    Vec3 center{0};
    Vec3 extents{0};  // half the size
    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    Vec3 size() const { return extents * 2.0f; }
    bool contains(const Vec3& p) const;
};

class Collider : public Behaviour {
public:
    bool isTrigger() const { return isTrigger_; }
    void setTrigger(bool trigger);
    // The shape's centre in the object's local frame.
    const Vec3& center() const { return center_; }
    void setCenter(const Vec3& center);
    // Combined with the other collider's by product; 0 slides freely.
    float friction() const { return friction_; }
    void setFriction(float friction);

    // The body this collider moves with, or null for a static collider.
    Rigidbody* attachedRigidbody() const;
    // The world-space box around the shape.
    Bounds bounds() const;

    // World-space triangles of the shape (what the navigation bake sees), appended to the lists.
    virtual void appendTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const = 0;

    void OnEnable() override;
    void OnDisable() override;

    static void describe(TypeBuilder<Collider>& t);

    enum class Shape { Box, Sphere, Capsule };
    virtual Shape shape() const = 0;

protected:
    // The shape's dimensions changed: the world rebuilds it.
    void shapeChanged();
    // Whether a value from code is finite, and a size no less than 0; each warns once per collider.
    bool takes(bool finite, const char* what);
    float notNegative(float size, const char* what);
public:
    // Half extents of the shape as the world builds it for an object of this world scale
    // (a sphere takes the largest axis, a capsule's radius the larger horizontal one).
    virtual Vec3 scaledHalfExtents(const Vec3& scale) const = 0;
    // The shape's centre in world space.
    Vec3 worldCenter() const;

private:
    friend class PhysicsWorld;
    friend struct physics_detail::WorldObject;

    bool isTrigger_ = false;
    Vec3 center_{0};
    float friction_ = 0.5f;

    // World bookkeeping: the object that carries this collider in the world (its own or its
    // body's), the index among that object's shapes, and a serial renewed each time it enters.
    PhysicsWorld* world_ = nullptr;
    physics_detail::WorldObject* owner_ = nullptr;
    int childIndex_ = 0;
    uint64_t serial_ = 0;
    bool pending_ = false;
};

class BoxCollider : public Collider {
public:
    const Vec3& size() const { return size_; }
    void setSize(const Vec3& size);

    Shape shape() const override { return Shape::Box; }
    void appendTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const override;
    static void describe(TypeBuilder<BoxCollider>& t);

    Vec3 scaledHalfExtents(const Vec3& scale) const override;

private:
    Vec3 size_{1};
};

class SphereCollider : public Collider {
public:
    float radius() const { return radius_; }
    void setRadius(float radius);

    Shape shape() const override { return Shape::Sphere; }
    void appendTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const override;
    static void describe(TypeBuilder<SphereCollider>& t);

    Vec3 scaledHalfExtents(const Vec3& scale) const override;

private:
    float radius_ = 0.5f;
};

// Upright along the local Y axis; `height` is the whole length, caps included (at least 2 × radius).
class CapsuleCollider : public Collider {
public:
    float radius() const { return radius_; }
    void setRadius(float radius);
    float height() const { return height_; }
    void setHeight(float height);

    Shape shape() const override { return Shape::Capsule; }
    void appendTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const override;
    static void describe(TypeBuilder<CapsuleCollider>& t);

    Vec3 scaledHalfExtents(const Vec3& scale) const override;

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
};

}  // namespace sb
