#pragma once
// Vectors, rotations and the few helpers that game code uses. The axes are +X right,
// +Y up, +Z forward; a positive turn about +Y turns forward toward right.
#include <cmath>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace sb {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat3 = glm::mat3;
using Mat4 = glm::mat4;

// RGBA, each component 0..1.
struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color white() { return {1, 1, 1, 1}; }
    Vec4 toVec4() const { return {r, g, b, a}; }
    bool operator==(const Color&) const = default;
};

namespace math {

constexpr float kNormalizeEpsilon = 0.00001f;
constexpr float kPi = 3.14159265358979f;
constexpr float kDegToRad = kPi / 180.0f;
constexpr float kRadToDeg = 180.0f / kPi;

inline Vec3 forward() { return {0, 0, 1}; }
inline Vec3 right() { return {1, 0, 0}; }
inline Vec3 up() { return {0, 1, 0}; }

// No component is NaN or infinite.
inline bool isFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool isFinite(const Quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// A vector of length at most 0.00001 normalises to zero.
Vec3 normalized(const Vec3& v);
float length(const Vec3& v);
float distance(const Vec3& a, const Vec3& b);

// Rotation from Euler degrees, applied about z, then x, then y.
Quat euler(const Vec3& degrees);
inline Quat euler(float x, float y, float z) { return euler(Vec3(x, y, z)); }
// Euler degrees of a rotation, each in 0..360, the inverse of euler().
Vec3 eulerAngles(const Quat& q);
Quat angleAxis(float degrees, const Vec3& axis);
// The rotation whose forward axis is `forward` and whose up axis is as close to `up` as it can be.
Quat lookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));
// Spherical interpolation along the shorter arc; t is clamped to 0..1.
Quat slerp(const Quat& a, const Quat& b, float t);
// Unsigned angle in degrees between two directions, 0..180; 0 when either is zero.
float angle(const Vec3& a, const Vec3& b);
Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDistanceDelta);
float moveTowards(float current, float target, float maxDelta);
float clamp01(float v);
float lerp(float a, float b, float t);  // t clamped to 0..1
Color lerp(const Color& a, const Color& b, float t);

// Eases x toward target: x + (target - x) * f, f = deltaTime * rate limited to 0..1.
float ease(float x, float target, float rate, float deltaTime);
Color ease(const Color& x, const Color& target, float rate, float deltaTime);

}  // namespace math
}  // namespace sb
