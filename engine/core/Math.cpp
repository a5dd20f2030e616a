/*
 * Converts between Euler degrees, quaternions and direction vectors, and wraps and blends the
 * angles. Euler composes the three axis turns and ToEuler undoes that same order from the rotation
 * matrix, so the two must change together. Inputs to acos and asin are clamped, because rounding
 * can push a cosine slightly past 1 and yield NaN.
 */
#include "engine/core/Math.h"

#include <algorithm>
#include <cmath>

namespace Engine::Math {

Quat Euler(const Vec3& d) {
    Quat qx = glm::angleAxis(d.x * kDeg2Rad, kRight);
    Quat qy = glm::angleAxis(d.y * kDeg2Rad, kUp);
    Quat qz = glm::angleAxis(d.z * kDeg2Rad, kForward);
    // The rightmost factor acts first: z, then x, then y.
    return glm::normalize(qy * qx * qz);
}

namespace {
// Maps -90 to 270. Results within 0.0001 of a full turn become 0, so rounding noise around zero
// does not read as 360.
float Wrap360(float deg) {
    float r = std::fmod(deg, 360.f);
    if (r < 0) r += 360.f;
    if (r >= 360.f - 1e-4f) r = 0.f;
    return r;
}
}  // namespace

Vec3 ToEuler(const Quat& q) {
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // m[col][row]; R = Ry * Rx * Rz, so R(1,2) = -sin x.
    float m12 = m[2][1];
    float x = std::asin(std::clamp(-m12, -1.f, 1.f));
    float y, z;
    // Both terms of each atan2 carry a factor cos x, which past about 89.2 degrees of pitch is too
    // small to give a reliable direction.
    if (std::abs(m12) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down: roll folds into yaw.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.f;
    }
    return {Wrap360(x * kRad2Deg), Wrap360(y * kRad2Deg), Wrap360(z * kRad2Deg)};
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
    if (glm::length(forward) < 1e-6f) return kIdentity;
    Vec3 f = glm::normalize(forward);
    Vec3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f) {
        // Up and forward are parallel: any perpendicular right will do.
        r = glm::cross(std::abs(f.x) < 0.9f ? kRight : kForward, f);
    }
    r = glm::normalize(r);
    Vec3 u = glm::cross(f, r);
    return glm::normalize(glm::quat_cast(glm::mat3(r, u, f)));
}

Quat Slerp(const Quat& a, const Quat& b, float t) {
    return glm::normalize(glm::slerp(a, b, Clamp01(t)));
}

Quat AngleAxis(float degrees, const Vec3& axis) {
    return glm::angleAxis(degrees * kDeg2Rad, glm::normalize(axis));
}

float Angle(const Quat& a, const Quat& b) {
    // q and -q are the same rotation, so the sign of the dot product is dropped.
    float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.f);
    return 2.f * std::acos(d) * kRad2Deg;
}

float Angle(const Vec3& a, const Vec3& b) {
    float la = glm::length(a), lb = glm::length(b);
    if (la < 1e-9f || lb < 1e-9f) return 0.f;
    return std::acos(std::clamp(glm::dot(a, b) / (la * lb), -1.f, 1.f)) * kRad2Deg;
}

float Clamp01(float v) {
    return std::clamp(v, 0.f, 1.f);
}
float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}

// The result is half-open: 190 becomes -170, and 180 becomes -180.
float WrapAngle(float deg) {
    float r = std::fmod(deg + 180.f, 360.f);
    if (r < 0) r += 360.f;
    return r - 180.f;
}

bool Approximately(float a, float b, float eps) {
    return std::abs(a - b) <= eps;
}

}  // namespace Engine::Math
