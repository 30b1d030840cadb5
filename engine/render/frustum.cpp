/*
 * Turns a world-to-clip matrix into six inward planes and tests boxes and points against them;
 * either test ends at the first plane that rejects.
 */
#include "engine/render/frustum.h"

#include "engine/core/camera.h"

namespace engine {

Frustum Frustum::FromMatrix(const Matrix4& m) {
  // glm indexes a matrix by column first, so a row gathers element i of each column.
  auto row = [&m](int i) { return Vector4(m[0][i], m[1][i], m[2][i], m[3][i]); };
  const Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  Frustum f;
  // Clip x >= -w means dot(r3 + r0, p) >= 0; the other sides follow alike.
  f.planes[0] = r3 + r0;  // left
  f.planes[1] = r3 - r0;  // right
  f.planes[2] = r3 + r1;  // bottom
  f.planes[3] = r3 - r1;  // top
  f.planes[4] = r3 + r2;  // near
  f.planes[5] = r3 - r2;  // far
  for (Vector4& p : f.planes) {
    float len = glm::length(Vector3(p));
    // Scales w along with the normal, so the plane itself stays put.
    if (len > 0) p /= len;
  }
  return f;
}

Frustum Frustum::FromCamera(const Camera& camera) {
  return FromMatrix(camera.projectionMatrix() * camera.worldToCameraMatrix());
}

bool Frustum::Intersects(const Bounds& b) const {
  for (const Vector4& p : planes) {
    Vector3 n(p);
    // The box corner farthest along the normal decides.
    if (glm::dot(n, b.center) + glm::dot(glm::abs(n), b.extents) + p.w < 0) return false;
  }
  return true;
}

bool Frustum::Contains(const Vector3& point) const {
  for (const Vector4& p : planes)
    if (glm::dot(Vector3(p), point) + p.w < 0) return false;
  return true;
}

}  // namespace engine
