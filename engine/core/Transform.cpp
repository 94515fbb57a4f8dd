/*
 * Stores each transform's local pose and works out its world pose, matrix and inverses only when
 * they are read. World-space setters convert through the parent's cached inverses and end in the
 * local setters, which refuse non-finite values, stamp a new version and mark the cached results
 * stale down the tree. A stale result is then rebuilt from the parent's, which may in turn refresh
 * its own parent first.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <atomic>

#include "engine/core/GameObject.h"

namespace sb {

namespace {
uint64_t nextVersion() {
    // One counter serves all transforms, so a later move has a higher number than an earlier one,
    // whichever transform moved.
    static uint64_t counter = 0;
    return ++counter;
}
}  // namespace

void Transform::markMoved() {
    version_ = nextVersion();
    markStale();
}

void Transform::markStale() {
    // Nothing is worked out below a transform that has nothing worked out: a child's pose is
    // always worked out from its parent's.
    World& w = world_;
    // This also makes repeated moves cheap: after ten moves with no read between them, only the
    // first walks the children. It holds only while each refresh of a child goes through its
    // parent's matrix.
    if (!w.poseFresh && !w.matrixFresh && !w.inverseFresh && !w.inverseRotationFresh) return;
    w.poseFresh = w.matrixFresh = w.inverseFresh = w.inverseRotationFresh = false;
    for (Transform* c : children_) c->markStale();
}

void Transform::refreshPose() const {
    World& w = world_;
    // Needs a parent. The position goes through the full matrix, but the scale is a plain product
    // per axis: 2 over 3 gives 6, and any shear shows only in the matrix.
    w.position = Vec3(parent_->matrix() * Vec4(localPosition_, 1));
    w.rotation = parent_->rotation() * localRotation_;
    w.scale = parent_->lossyScale() * localScale_;
    w.poseFresh = true;
}

void Transform::refreshMatrix() const {
    World& w = world_;
    Mat4 local = glm::translate(Mat4(1), localPosition_) * glm::mat4_cast(localRotation_) * glm::scale(Mat4(1), localScale_);
    w.matrix = parent_ ? parent_->matrix() * local : local;
    w.matrixFresh = true;
}

const Mat4& Transform::inverseMatrix() const {
    World& w = world_;
    if (!w.inverseFresh) {
        w.inverse = glm::inverse(matrix());
        w.inverseFresh = true;
    }
    return w.inverse;
}

const Quat& Transform::inverseRotation() const {
    World& w = world_;
    if (!w.inverseRotationFresh) {
        w.inverseRotation = glm::inverse(rotation());
        w.inverseRotationFresh = true;
    }
    return w.inverseRotation;
}

Mat4 Transform::worldToLocalMatrix() const { return inverseMatrix(); }

uint64_t Transform::poseVersion() const {
    uint64_t v = version_;
    // A move does not stamp the children, so the ancestors are checked too: own version 5 under a
    // parent at 9 gives 9. A caller can compare this with a remembered value to notice a move.
    for (Transform* p = parent_; p; p = p->parent_) v = std::max(v, p->version_);
    return v;
}

Transform* Transform::find(std::string_view name) const {
    for (Transform* c : children_)
        if (c->gameObject()->name() == name) return c;
    return nullptr;
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

bool Transform::isChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == ancestor) return true;
    return false;
}

void Transform::setParent(Transform* parent, bool keepWorldPose) {
    if (parent == parent_) return;
    if (parent && parent->isChildOf(this)) return;  // would make a cycle
    // Read before the links change, since afterwards these would be worked out from the new
    // parent.
    Vec3 worldPos = position();
    Quat worldRot = rotation();
    Vec3 worldScale = lossyScale();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (keepWorldPose) {
        setRotation(worldRot);
        setPosition(worldPos);
        Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1);
        // A world scale of 6 under a parent scale of 2 becomes a local 3. An axis where the
        // parent's scale is 0 keeps the world value, which avoids dividing by zero.
        Vec3 scale(ps.x != 0 ? worldScale.x / ps.x : worldScale.x, ps.y != 0 ? worldScale.y / ps.y : worldScale.y,
                   ps.z != 0 ? worldScale.z / ps.z : worldScale.z);
        if (acceptable(math::isFinite(scale), "scale")) localScale_ = scale;
    }
    markMoved();
    // Activity is refreshed after the relinking, so it is judged under the new parent.
    gameObject()->refreshActivity();
}

// A pose that is not finite (NaN from code, a singular parent's inverse, a physics step that blew
// up) is refused: once in a transform, it would spread to every child, body and frame drawn.
bool Transform::acceptable(bool finite, const char* what) {
    if (finite) return true;
    warnOnce(std::string("a ") + what + " that is not a finite number was ignored");
    return false;
}

void Transform::setLocalPosition(const Vec3& p) {
    if (!acceptable(math::isFinite(p), "position")) return;
    localPosition_ = p;
    markMoved();
}
void Transform::setLocalRotation(const Quat& q) {
    // Normalised before the test, so a non-finite result of the division is refused as well.
    Quat unit = glm::normalize(q);
    if (!acceptable(math::isFinite(unit), "rotation")) return;
    localRotation_ = unit;
    markMoved();
}
void Transform::setLocalScale(const Vec3& s) {
    if (!acceptable(math::isFinite(s), "scale")) return;
    localScale_ = s;
    markMoved();
}
Vec3 Transform::localEulerAngles() const { return math::eulerAngles(localRotation_); }
void Transform::setLocalEulerAngles(const Vec3& d) { setLocalRotation(math::euler(d)); }

void Transform::setPosition(const Vec3& p) {
    setLocalPosition(parent_ ? Vec3(parent_->inverseMatrix() * Vec4(p, 1)) : p);
}

void Transform::setRotation(const Quat& q) { setLocalRotation(parent_ ? parent_->inverseRotation() * q : q); }

void Transform::setPositionAndRotation(const Vec3& p, const Quat& q) {
    setPosition(p);
    setRotation(q);
}

Vec3 Transform::eulerAngles() const { return math::eulerAngles(rotation()); }
void Transform::setEulerAngles(const Vec3& d) { setRotation(math::euler(d)); }

void Transform::rotate(const Vec3& eulerDegrees, Space space) {
    Quat q = math::euler(eulerDegrees);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (space == Space::Self) setLocalRotation(localRotation_ * q);
    else setRotation(q * rotation());
}

void Transform::rotate(const Vec3& axis, float degrees, Space space) {
    if (space == Space::Self) setLocalRotation(localRotation_ * math::angleAxis(degrees, axis));
    else setRotation(math::angleAxis(degrees, axis) * rotation());
}

void Transform::translate(const Vec3& offset, Space space) {
    // transformDirection applies rotation only, so a Self offset of length 1 moves one world unit
    // even when the object is scaled by 5.
    setPosition(position() + (space == Space::Self ? transformDirection(offset) : offset));
}

void Transform::lookAt(const Vec3& worldPoint, const Vec3& up) {
    Vec3 dir = worldPoint - position();
    // A point at the object's own position gives no direction, so the rotation is left as it was.
    if (math::length(dir) <= math::kNormalizeEpsilon) return;
    setRotation(math::lookRotation(dir, up));
}

Vec3 Transform::transformPoint(const Vec3& local) const { return Vec3(localToWorldMatrix() * Vec4(local, 1)); }
Vec3 Transform::inverseTransformPoint(const Vec3& world) const { return Vec3(worldToLocalMatrix() * Vec4(world, 1)); }
Vec3 Transform::transformDirection(const Vec3& local) const { return rotation() * local; }
Vec3 Transform::inverseTransformDirection(const Vec3& world) const { return inverseRotation() * world; }

}  // namespace sb
