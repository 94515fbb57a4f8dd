#pragma once
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace sb {

enum class Space { Self, World };

// Every GameObject has exactly one Transform: its place in the hierarchy and its pose. The world
// pose is kept with a dirty flag: reading it copies what was worked out last, and a change marks
// only the transform and its descendants to be worked out again when next read.
class Transform : public Component {
public:
    Transform* parent() const { return parent_; }
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return int(children_.size()); }
    Transform* child(int index) const { return children_.at(size_t(index)); }
    // A direct child by name.
    Transform* find(std::string_view name) const;
    Transform* root();
    bool isChildOf(const Transform* ancestor) const;

    // Re-parents; keepWorldPose keeps the world position and rotation (the scale approximately).
    void setParent(Transform* parent, bool keepWorldPose = true);
    void detach() { setParent(nullptr, true); }

    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    void setLocalPosition(const Vec3& p);
    void setLocalRotation(const Quat& q);
    void setLocalScale(const Vec3& s);
    Vec3 localEulerAngles() const;
    void setLocalEulerAngles(const Vec3& degrees);

    Vec3 position() const { return parent_ ? pose().position : localPosition_; }
    Quat rotation() const { return parent_ ? pose().rotation : localRotation_; }
    Vec3 lossyScale() const { return parent_ ? pose().scale : localScale_; }
    void setPosition(const Vec3& p);
    void setRotation(const Quat& q);
    void setPositionAndRotation(const Vec3& p, const Quat& q);
    Vec3 eulerAngles() const;
    void setEulerAngles(const Vec3& degrees);

    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }

    // Rotates by Euler degrees (z, then x, then y) about the local or the world axes.
    void rotate(const Vec3& eulerDegrees, Space space = Space::Self);
    void rotate(const Vec3& axis, float degrees, Space space = Space::Self);
    void translate(const Vec3& offset, Space space = Space::Self);
    // Turns the forward axis toward a world point, keeping `up` as the up hint.
    void lookAt(const Vec3& worldPoint, const Vec3& up = Vec3(0, 1, 0));

    Vec3 transformPoint(const Vec3& local) const;
    Vec3 inverseTransformPoint(const Vec3& world) const;
    Vec3 transformDirection(const Vec3& local) const;
    Vec3 inverseTransformDirection(const Vec3& world) const;
    Mat4 localToWorldMatrix() const { return matrix(); }
    Mat4 worldToLocalMatrix() const;

    // Counts every change of this transform's world pose (its own or an ancestor's), so systems
    // that mirror poses (physics, audio) can tell whether code moved it.
    uint64_t poseVersion() const;

private:
    friend class GameObject;
    friend class Scene;
    void markMoved();
    void markStale();
    // Whether a new pose part is finite; warns once per transform when it is not.
    bool acceptable(bool finite, const char* what);

    // The world pose, composed from the parent's exactly as a walk up the hierarchy would, each
    // part worked out when it is first read after a change.
    struct World {
        Mat4 matrix{1};
        Mat4 inverse{1};
        Quat rotation{1, 0, 0, 0};
        Quat inverseRotation{1, 0, 0, 0};
        Vec3 position{0};
        Vec3 scale{1};
        bool poseFresh = false;  // position, rotation and scale (kept for children only)
        bool matrixFresh = false;
        bool inverseFresh = false;
        bool inverseRotationFresh = false;
    };
    const World& pose() const {
        if (!world_.poseFresh) refreshPose();
        return world_;
    }
    const Mat4& matrix() const {
        if (!world_.matrixFresh) refreshMatrix();
        return world_.matrix;
    }
    void refreshPose() const;
    void refreshMatrix() const;
    // The inverses of the world matrix and rotation, worked out when first read after a change
    // (a child placed in world space reads them from its parent).
    const Mat4& inverseMatrix() const;
    const Quat& inverseRotation() const;

    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1};
    uint64_t version_ = 0;
    mutable World world_;
};

}  // namespace sb
