/*
 * Builds, reads back and blends rotations and vectors on top of glm, turning the engine's degrees
 * into glm's radians and back. Euler composes three AngleAxis turns, and EulerAngles recovers them
 * from the matrix. The clamped blends limit t and pass it to their unclamped forms, while
 * RotateTowards turns a limit in degrees into such a t. Parallel vectors, tiny angles and zero
 * lengths get their own branches ahead of the general formulas.
 */
#include "engine/core/math.h"

namespace engine {

Quaternion AngleAxis(float degrees, const Vector3& axis) {
  Vector3 n = Normalized(axis);
  if (n == Vec3::zero) return QuatIdentity();
  return glm::angleAxis(degrees * kDeg2Rad, n);
}

Quaternion Euler(float x, float y, float z) {
  // Applied z, then x, then y: the rightmost factor acts first.
  return AngleAxis(y, Vec3::up) * AngleAxis(x, Vec3::right) * AngleAxis(z, Vec3::forward);
}

namespace {
float Wrap360(float a) {
  a = std::fmod(a, 360.f);
  if (a < 0) a += 360.f;
  // A tiny negative such as -0.00001 rounds to 360 when 360 is added, so values this close to the
  // top become 0.
  if (a >= 360.f - 1e-4f) a = 0;
  return a;
}
}  // namespace

Vector3 EulerAngles(const Quaternion& qIn) {
  Quaternion q = glm::normalize(qIn);
  // Rotation matrix of Ry*Rx*Rz; m[col][row] in glm.
  glm::mat3 m = glm::mat3_cast(q);
  // This element is -sin(x); rounding can push it just past 1, where asin would give NaN, hence
  // the clamp.
  float sx = -m[2][1];  // row 1, column 2
  sx = std::clamp(sx, -1.f, 1.f);
  float x = std::asin(sx);
  float y, z;
  if (std::fabs(sx) < 0.99999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: fold z into y.
    y = std::atan2(-m[0][2], m[0][0]);
    // At x = 90 only y - z can be recovered: Euler(90, 30, 10) reads back as about (90, 20, 0),
    // the same rotation.
    z = 0;
  }
  return {Wrap360(x * kRad2Deg), Wrap360(y * kRad2Deg), Wrap360(z * kRad2Deg)};
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
  Vector3 f = Normalized(forward);
  if (f == Vec3::zero) return QuatIdentity();
  Vector3 r = Cross(up, f);
  if (SqrMagnitude(r) < 1e-12f) {
    // forward parallel to up: pick any perpendicular right.
    r = Cross(std::fabs(f.y) < 0.9f ? Vec3::up : Vec3::right, f);
  }
  r = Normalized(r);
  Vector3 u = Cross(f, r);
  glm::mat3 m(r, u, f);  // columns
  return glm::normalize(glm::quat_cast(m));
}

float Angle(const Quaternion& a, const Quaternion& b) {
  // q and -q are the same rotation, so the sign of the dot product is dropped. Angles under about
  // 0.16 degrees come out as exactly 0.
  float d = std::min(std::fabs(glm::dot(a, b)), 1.f);
  return d > 0.999999f ? 0.f : 2.f * std::acos(d) * kRad2Deg;
}

Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& bIn, float t) {
  Quaternion b = bIn;
  float cosTheta = glm::dot(a, b);
  if (cosTheta < 0) {
    // Negating b keeps its rotation but makes the blend take the shorter arc.
    b = -b;
    cosTheta = -cosTheta;
  }
  // For nearly equal rotations sin(theta) approaches 0 and the weights below would divide by it,
  // so blend linearly.
  if (cosTheta > 0.9995f) {
    return glm::normalize(Quaternion(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t,
                                     a.z + (b.z - a.z) * t));
  }
  float theta = std::acos(std::min(cosTheta, 1.f));
  float s = std::sin(theta);
  float wa = std::sin((1 - t) * theta) / s;
  float wb = std::sin(t * theta) / s;
  return glm::normalize(Quaternion(a.w * wa + b.w * wb, a.x * wa + b.x * wb, a.y * wa + b.y * wb,
                                   a.z * wa + b.z * wb));
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) { return SlerpUnclamped(a, b, Clamp01(t)); }

Quaternion Lerp(const Quaternion& a, const Quaternion& bIn, float t) {
  t = Clamp01(t);
  Quaternion b = glm::dot(a, bIn) < 0 ? -bIn : bIn;
  return glm::normalize(
      Quaternion(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t));
}

Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
  float angle = Angle(from, to);
  if (angle == 0.f) return to;
  // With 90 degrees to go and a limit of 30, t is 1/3. A negative limit gives a negative t and
  // turns away from the target.
  return SlerpUnclamped(from, to, std::min(1.f, maxDegrees / angle));
}

Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }
Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }

Vector3 SlerpUnclamped(const Vector3& a, const Vector3& b, float t) {
  float la = Magnitude(a), lb = Magnitude(b);
  if (la < 1e-6f || lb < 1e-6f) return LerpUnclamped(a, b, t);
  Vector3 na = a / la, nb = b / lb;
  float d = std::clamp(Dot(na, nb), -1.f, 1.f);
  float theta = std::acos(d);
  float len = la + (lb - la) * t;
  if (theta < 1e-5f) return Normalized(LerpUnclamped(na, nb, t)) * len;
  Vector3 axis = Cross(na, nb);
  if (SqrMagnitude(axis) < 1e-12f) {
    // Opposite directions: turn around any perpendicular axis.
    axis = Cross(na, std::fabs(na.y) < 0.9f ? Vec3::up : Vec3::right);
  }
  Quaternion q = glm::angleAxis(theta * t, Normalized(axis));
  return (q * na) * len;
}

Vector3 Slerp(const Vector3& a, const Vector3& b, float t) { return SlerpUnclamped(a, b, Clamp01(t)); }

Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta) {
  Vector3 d = target - current;
  float sq = SqrMagnitude(d);
  // A negative delta moves away from target, so it must skip the squared test, where its sign
  // would be lost.
  if (sq == 0.f || (maxDistanceDelta >= 0 && sq <= maxDistanceDelta * maxDistanceDelta)) return target;
  float dist = std::sqrt(sq);
  return current + d / dist * maxDistanceDelta;
}

float Angle(const Vector3& from, const Vector3& to) {
  float denom = std::sqrt(SqrMagnitude(from) * SqrMagnitude(to));
  if (denom < 1e-15f) return 0.f;
  return std::acos(std::clamp(Dot(from, to) / denom, -1.f, 1.f)) * kRad2Deg;
}

}  // namespace engine
