#pragma once
// The view volume of a camera as six inward-facing planes, for culling world bounds.
#include "engine/core/math.h"
#include "engine/render/mesh.h"

namespace engine {

class Camera;

struct Frustum {
  Vector4 planes[6];  // xyz = inward unit normal, w = offset: inside when dot(n, p) + w >= 0

  // From a world-to-clip matrix in GL's clip convention (-w..w on every axis).
  static Frustum FromMatrix(const Matrix4& worldToClip);
  static Frustum FromCamera(const Camera& camera);
  // false only when the box lies wholly outside one plane (conservative near the corners).
  bool Intersects(const Bounds& b) const;
  bool Contains(const Vector3& p) const;
};

}  // namespace engine
