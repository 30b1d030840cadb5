/*
 * Measures the signed distance between two shapes, each a sphere or an oriented box, and finds
 * where a ray enters one. Separate picks the test by the two kinds and keeps the normal pointing
 * from its first argument to its second. The box code projects onto the box's axes, which must be
 * orthonormal for the distances to hold. No state is kept between calls.
 */
#include "engine/physics/narrow_phase.h"

#include <cmath>
#include <limits>

namespace engine::physics_detail {

namespace {

// An edge-edge axis must beat the best face axis by this much; face normals give steadier stacking.
constexpr float kEdgeAxisBias = 1e-3f;

Separation SphereSphere(const WorldShape& a, const WorldShape& b) {
  Vector3 d = b.center - a.center;
  float len = glm::length(d);
  Vector3 n = len > 1e-6f ? d / len : Vector3(0, 1, 0);
  return {len - a.radius - b.radius, n};
}

// Normal from the box towards the sphere.
Separation BoxSphere(const WorldShape& box, const WorldShape& sphere) {
  Vector3 rel = sphere.center - box.center;
  Vector3 local(glm::dot(rel, box.axes[0]), glm::dot(rel, box.axes[1]), glm::dot(rel, box.axes[2]));
  // In the box's frame, clamping gives the box point closest to the centre; a difference near zero
  // means the centre is inside or on the surface.
  Vector3 q = glm::clamp(local, -box.half, box.half);
  Vector3 diff = local - q;
  float d2 = glm::length2(diff);
  if (d2 > 1e-12f) {
    float d = std::sqrt(d2);
    return {d - sphere.radius, box.axes * (diff / d)};
  }
  // The centre is inside: out through the nearest face.
  int best = 0;
  float depth = box.half.x - std::fabs(local.x);
  for (int i = 1; i < 3; ++i) {
    float di = box.half[i] - std::fabs(local[i]);
    if (di < depth) {
      depth = di;
      best = i;
    }
  }
  Vector3 nl(0);
  nl[best] = local[best] >= 0 ? 1.f : -1.f;
  // Leaving takes the depth to the face plus the whole radius: half extents of 1, local (0.5, 0,
  // 0) and radius 0.25 give -0.5 - 0.25 = -0.75.
  return {-depth - sphere.radius, box.axes * nl};
}

float Radius(const WorldShape& s, const Vector3& axis) {
  return s.half.x * std::fabs(glm::dot(s.axes[0], axis)) + s.half.y * std::fabs(glm::dot(s.axes[1], axis)) +
         s.half.z * std::fabs(glm::dot(s.axes[2], axis));
}

Separation BoxBox(const WorldShape& a, const WorldShape& b) {
  const Vector3 t = b.center - a.center;
  Separation best{-std::numeric_limits<float>::infinity(), Vector3(0, 1, 0)};
  auto test = [&](Vector3 axis, bool edge) {
    float len2 = glm::length2(axis);
    if (len2 < 1e-8f) return;  // parallel edges: their faces already cover this direction
    axis /= std::sqrt(len2);
    float along = glm::dot(t, axis);
    float dist = std::fabs(along) - Radius(a, axis) - Radius(b, axis);
    // The largest signed distance wins: for overlapping boxes it is the shallowest way out, and
    // for separate ones no axis overstates the gap. Faces go first, so an edge axis at -0.1995
    // does not replace a face at -0.2.
    if (edge ? dist > best.distance + kEdgeAxisBias : dist > best.distance) {
      best.distance = dist;
      best.normal = along >= 0 ? axis : -axis;
    }
  };
  for (int i = 0; i < 3; ++i) test(a.axes[i], false);
  for (int i = 0; i < 3; ++i) test(b.axes[i], false);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) test(glm::cross(a.axes[i], b.axes[j]), true);
  return best;
}

}  // namespace

Separation Separate(const WorldShape& a, const WorldShape& b) {
  if (a.kind == ShapeKind::kSphere) {
    if (b.kind == ShapeKind::kSphere) return SphereSphere(a, b);
    Separation s = BoxSphere(b, a);
    // BoxSphere took the box first, so its normal runs from b to a until flipped.
    s.normal = -s.normal;
    return s;
  }
  if (b.kind == ShapeKind::kSphere) return BoxSphere(a, b);
  return BoxBox(a, b);
}

Aabb ShapeBounds(const WorldShape& s) {
  Vector3 e;
  if (s.kind == ShapeKind::kSphere) {
    e = Vector3(s.radius);
  } else {
    for (int k = 0; k < 3; ++k)
      e[k] = s.half.x * std::fabs(s.axes[0][k]) + s.half.y * std::fabs(s.axes[1][k]) +
             s.half.z * std::fabs(s.axes[2][k]);
  }
  return {s.center - e, s.center + e};
}

float LowestY(const WorldShape& s) {
  if (s.kind == ShapeKind::kSphere) return s.center.y - s.radius;
  return s.center.y - (s.half.x * std::fabs(s.axes[0].y) + s.half.y * std::fabs(s.axes[1].y) +
                       s.half.z * std::fabs(s.axes[2].y));
}

bool RayShape(const WorldShape& s, const Vector3& origin, const Vector3& dir, float maxDistance, float& t,
              Vector3& normal) {
  if (s.kind == ShapeKind::kSphere) {
    Vector3 m = origin - s.center;
    // For a unit dir the hit solves t*t + 2*b*t + c = 0, and the smaller root is the entry.
    // Starting 5 from the centre of a sphere of radius 1 and heading straight at it, b = -5, c =
    // 24, disc = 1 and hit = 4.
    float b = glm::dot(m, dir);
    float c = glm::dot(m, m) - s.radius * s.radius;
    if (c <= 0 || b > 0) return false;  // inside, or pointing away
    float disc = b * b - c;
    if (disc < 0) return false;
    float hit = -b - std::sqrt(disc);
    if (hit > maxDistance) return false;
    t = hit;
    normal = Normalized(origin + dir * hit - s.center);
    return true;
  }
  Vector3 rel = origin - s.center;
  Vector3 lo(glm::dot(rel, s.axes[0]), glm::dot(rel, s.axes[1]), glm::dot(rel, s.axes[2]));
  Vector3 ld(glm::dot(dir, s.axes[0]), glm::dot(dir, s.axes[1]), glm::dot(dir, s.axes[2]));
  float tmin = -std::numeric_limits<float>::infinity();
  float tmax = std::numeric_limits<float>::infinity();
  int axis = -1;
  float sign = 1;
  for (int i = 0; i < 3; ++i) {
    // A ray parallel to this pair of faces misses unless it starts between them; skipping the axis
    // also avoids dividing by almost zero.
    if (std::fabs(ld[i]) < 1e-9f) {
      if (std::fabs(lo[i]) > s.half[i]) return false;
      continue;
    }
    float inv = 1.f / ld[i];
    float tn = (-s.half[i] - lo[i]) * inv;
    float tf = (s.half[i] - lo[i]) * inv;
    float faceSign = -1;  // entering through the -half face when moving along +axis
    if (tn > tf) {
      std::swap(tn, tf);
      faceSign = 1;
    }
    // The ray is in the box only after the last near face and before the first far one, so the
    // latest entry sets both distance and normal.
    if (tn > tmin) {
      tmin = tn;
      axis = i;
      sign = faceSign;
    }
    tmax = std::min(tmax, tf);
    if (tmin > tmax) return false;
  }
  // A tmin of zero or less means the origin is inside, on the entry face or past the box; t and
  // normal are then left untouched.
  if (axis < 0 || tmin <= 0 || tmin > maxDistance) return false;
  t = tmin;
  normal = s.axes[axis] * sign;
  return true;
}

}  // namespace engine::physics_detail
