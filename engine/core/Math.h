#pragma once
// Vector and rotation helpers in the engine's convention: left-handed, y up, z forward, degrees at
// the API. Euler angles apply z, then x, then y; a positive x angle pitches the view down.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;
using Color = glm::vec4;

namespace Math {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.f;
constexpr float kRad2Deg = 180.f / kPi;

inline const Quat kIdentity{1.f, 0.f, 0.f, 0.f};
inline constexpr Vec3 kForward{0.f, 0.f, 1.f};
inline constexpr Vec3 kUp{0.f, 1.f, 0.f};
inline constexpr Vec3 kRight{1.f, 0.f, 0.f};

/// Rotation from Euler degrees (x pitch, y yaw, z roll), applied z, then x, then y.
Quat Euler(const Vec3& degrees);
inline Quat Euler(float x, float y, float z) {
    return Euler(Vec3{x, y, z});
}
/// Euler degrees of a rotation, each in 0..360.
Vec3 ToEuler(const Quat& q);
/// Rotation whose forward is `forward` and whose up is as close to `up` as it can be.
Quat LookRotation(const Vec3& forward, const Vec3& up = kUp);
Quat Slerp(const Quat& a, const Quat& b, float t);  // t clamped to 0..1
Quat AngleAxis(float degrees, const Vec3& axis);
/// Angle in degrees between two rotations.
float Angle(const Quat& a, const Quat& b);
/// Angle in degrees between two vectors (0 when either is zero).
float Angle(const Vec3& a, const Vec3& b);
float Clamp01(float v);
float Lerp(float a, float b, float t);  // t clamped
/// Angle wrapped into -180..180.
float WrapAngle(float degrees);
bool Approximately(float a, float b, float eps = 1e-5f);

}  // namespace Math
}  // namespace Engine
