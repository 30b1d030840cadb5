#pragma once
// Math conventions of the engine: y up, +z forward, +x right; Euler angles in degrees applied z, then x,
// then y. glm underneath; these helpers are the only place the conventions are spelled out.
#define GLM_FORCE_SILENT_WARNINGS
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/norm.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;  // w, x, y, z in glm's constructor order
using Matrix4 = glm::mat4;

namespace Vec3 {
inline constexpr Vector3 zero{0, 0, 0};
inline constexpr Vector3 one{1, 1, 1};
inline constexpr Vector3 up{0, 1, 0};
inline constexpr Vector3 down{0, -1, 0};
inline constexpr Vector3 forward{0, 0, 1};
inline constexpr Vector3 back{0, 0, -1};
inline constexpr Vector3 right{1, 0, 0};
inline constexpr Vector3 left{-1, 0, 0};
}  // namespace Vec3

inline constexpr float kDeg2Rad = 0.017453292519943295f;
inline constexpr float kRad2Deg = 57.29577951308232f;
inline constexpr float kVectorEpsilon = 1e-5f;

inline Quaternion QuatIdentity() { return Quaternion(1, 0, 0, 0); }

// Vectors are equal when the squared length of their difference is below 1e-10 (i.e. within 1e-5).
inline bool Approximately(const Vector3& a, const Vector3& b) {
  return glm::length2(a - b) < kVectorEpsilon * kVectorEpsilon;
}
inline bool Approximately(const Vector2& a, const Vector2& b) {
  return glm::length2(a - b) < kVectorEpsilon * kVectorEpsilon;
}
inline bool Approximately(float a, float b) {
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1.1920929e-7f * 8);
}

inline float Clamp01(float v) { return std::clamp(v, 0.f, 1.f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.f; }
inline float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

// Rotation from Euler angles in degrees: z first, then x, then y.
Quaternion Euler(float x, float y, float z);
inline Quaternion Euler(const Vector3& e) { return Euler(e.x, e.y, e.z); }
// Euler angles in degrees (each 0..360) of a rotation, the inverse of Euler().
Vector3 EulerAngles(const Quaternion& q);
Quaternion AngleAxis(float degrees, const Vector3& axis);
// Rotation whose +z looks along forward and whose +y is as close to up as possible; identity for a
// zero forward.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vec3::up);
// Angle in degrees between two rotations.
float Angle(const Quaternion& a, const Quaternion& b);
Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees);
Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);  // normalised, t clamped
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);  // t clamped
Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
inline Vector3 Rotate(const Quaternion& q, const Vector3& v) { return q * v; }

Vector3 Lerp(const Vector3& a, const Vector3& b, float t);  // t clamped
Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t);
// Spherical blend of two position vectors: direction by angle, length linearly.
Vector3 Slerp(const Vector3& a, const Vector3& b, float t);
Vector3 SlerpUnclamped(const Vector3& a, const Vector3& b, float t);
Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta);
inline float Distance(const Vector3& a, const Vector3& b) { return glm::length(a - b); }
inline float Magnitude(const Vector3& v) { return glm::length(v); }
inline float SqrMagnitude(const Vector3& v) { return glm::length2(v); }
inline Vector3 Normalized(const Vector3& v) {
  float m = glm::length(v);
  return m > 1e-5f ? v / m : Vec3::zero;
}
inline Vector3 Cross(const Vector3& a, const Vector3& b) { return glm::cross(a, b); }
inline float Dot(const Vector3& a, const Vector3& b) { return glm::dot(a, b); }
inline Vector3 Scale(const Vector3& a, const Vector3& b) { return a * b; }
// Angle in degrees between two directions.
float Angle(const Vector3& from, const Vector3& to);

}  // namespace engine
