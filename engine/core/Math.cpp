/*
 * Implements the vector, rotation and easing helpers on top of glm, with degrees at the interface
 * and radians inside. Degenerate input gets a defined answer instead of a division by zero: a
 * vector too short to normalise becomes zero, and a rotation built from it becomes the identity.
 * Interpolation factors pass through clamp01, so blends do not run past their end points.
 */
#include "engine/core/Math.h"

#include <algorithm>
#include <cmath>

namespace sb::math {

float length(const Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

float distance(const Vec3& a, const Vec3& b) { return length(a - b); }

Vec3 normalized(const Vec3& v) {
    float len = length(v);
    if (len > kNormalizeEpsilon) return v / len;
    return Vec3(0);
}

Quat angleAxis(float degrees, const Vec3& axis) {
    Vec3 n = normalized(axis);
    if (n == Vec3(0)) return Quat(1, 0, 0, 0);
    return glm::angleAxis(degrees * kDegToRad, n);
}

Quat euler(const Vec3& d) {
    Quat qx = glm::angleAxis(d.x * kDegToRad, Vec3(1, 0, 0));
    Quat qy = glm::angleAxis(d.y * kDegToRad, Vec3(0, 1, 0));
    Quat qz = glm::angleAxis(d.z * kDegToRad, Vec3(0, 0, 1));
    // The right-hand factor of a quaternion product acts first, which gives the order z, x, y. For
    // example, euler(0, 90, 0) turns forward (0, 0, 1) into right (1, 0, 0).
    return qy * qx * qz;
}

static float wrap360(float a) {
    a = std::fmod(a, 360.0f);
    // fmod keeps the sign, so -90 becomes 270. A tiny negative value plus 360 can round to exactly
    // 360, which the next test brings back to 0.
    if (a < 0) a += 360.0f;
    if (a >= 360.0f) a -= 360.0f;
    return a;
}

Vec3 eulerAngles(const Quat& qIn) {
    Quat q = glm::normalize(qIn);
    Mat3 m = glm::mat3_cast(q);
    // m = Ry * Rx * Rz; row 1, column 2 is -sin(x).
    float sx = -m[2][1];
    sx = std::clamp(sx, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::fabs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: put all of the remaining turn into y.
        z = 0;
        // With z set to 0 the first matrix column is (cos y, 0, -sin y), which gives y directly.
        y = std::atan2(-m[0][2], m[0][0]);
    }
    return {wrap360(x * kRadToDeg), wrap360(y * kRadToDeg), wrap360(z * kRadToDeg)};
}

Quat lookRotation(const Vec3& forward, const Vec3& upHint) {
    Vec3 f = normalized(forward);
    if (f == Vec3(0)) return Quat(1, 0, 0, 0);
    Vec3 r = glm::cross(upHint, f);
    if (length(r) < kNormalizeEpsilon) {
        // Looking along the up vector: any right axis perpendicular to it will do.
        r = glm::cross(std::fabs(f.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 0, 1), f);
    }
    r = glm::normalize(r);
    Vec3 u = glm::cross(f, r);
    Mat3 basis(r, u, f);
    return glm::normalize(glm::quat_cast(basis));
}

Quat slerp(const Quat& a, const Quat& bIn, float t) {
    t = clamp01(t);
    Quat b = bIn;
    float cosTheta = glm::dot(a, b);
    // q and -q are the same rotation, so negating one end when the dot product is negative selects
    // the shorter way round.
    if (cosTheta < 0) {
        b = -b;
        cosTheta = -cosTheta;
    }
    // For nearly equal rotations sin(theta) is close to zero, so a normalised linear blend
    // replaces the division by it.
    if (cosTheta > 0.9995f) {
        return glm::normalize(Quat(glm::mix(a.w, b.w, t), glm::mix(a.x, b.x, t), glm::mix(a.y, b.y, t),
                                   glm::mix(a.z, b.z, t)));
    }
    float theta = std::acos(std::clamp(cosTheta, -1.0f, 1.0f));
    float s = std::sin(theta);
    float wa = std::sin((1 - t) * theta) / s;
    float wb = std::sin(t * theta) / s;
    return glm::normalize(Quat(a.w * wa + b.w * wb, a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb));
}

float angle(const Vec3& a, const Vec3& b) {
    double la = length(a), lb = length(b);
    double denom = la * lb;
    if (denom < 1e-15) return 0;
    double c = std::clamp(double(glm::dot(a, b)) / denom, -1.0, 1.0);
    return float(std::acos(c) * 180.0 / 3.14159265358979323846);
}

Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
    Vec3 d = target - current;
    float len = length(d);
    if (len <= maxDelta || len == 0) return target;
    return current + d / len * maxDelta;
}

float moveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }

Color lerp(const Color& a, const Color& b, float t) {
    return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), lerp(a.a, b.a, t)};
}

float ease(float x, float target, float rate, float deltaTime) {
    // The limit stops a long frame from overshooting: rate 5 and 0.02 s give f = 0.1, while 0.5 s
    // would give 2.5 and is cut to 1.
    float f = clamp01(deltaTime * rate);
    return x + (target - x) * f;
}

Color ease(const Color& x, const Color& t, float rate, float dt) {
    return {ease(x.r, t.r, rate, dt), ease(x.g, t.g, rate, dt), ease(x.b, t.b, rate, dt), ease(x.a, t.a, rate, dt)};
}

}  // namespace sb::math
