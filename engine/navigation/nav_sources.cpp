#include "engine/navigation/nav_sources.h"

namespace engine {

namespace {

// Corner i has bit 0 -> +x, bit 1 -> +y, bit 2 -> +z.
void BoxCorners(const Transform& t, const Vector3& center, const Vector3& size, Vector3 (&out)[8]) {
  const Matrix4 m = t.localToWorldMatrix();
  const Vector3 h = size * 0.5f;
  for (int i = 0; i < 8; ++i) {
    const Vector3 local = center + Vector3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
    out[i] = Vector3(m * Vector4(local, 1.f));
  }
}

// Emits a, b, c wound so the face normal points away from `inside`.
void Emit(std::vector<Vector3>& out, const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& outward) {
  if (Dot(Cross(b - a, c - a), outward) >= 0) {
    out.push_back(a);
    out.push_back(b);
    out.push_back(c);
  } else {
    out.push_back(a);
    out.push_back(c);
    out.push_back(b);
  }
}

}  // namespace

void NavWalkable::AppendTriangles(std::vector<Vector3>& out) const {
  if (shape_ == Shape::kQuad) {
    const Matrix4 m = transform().localToWorldMatrix();
    const Vector3 h(size_.x * 0.5f, 0, size_.z * 0.5f);
    Vector3 q[4];
    const float sx[4] = {-1, 1, 1, -1};
    const float sz[4] = {-1, -1, 1, 1};
    for (int i = 0; i < 4; ++i) q[i] = Vector3(m * Vector4(center_ + Vector3(sx[i] * h.x, 0, sz[i] * h.z), 1.f));
    // Two-sided: whichever side faces up is the floor.
    Emit(out, q[0], q[1], q[2], Vec3::up);
    Emit(out, q[0], q[2], q[3], Vec3::up);
    return;
  }
  Vector3 c[8];
  BoxCorners(transform(), center_, size_, c);
  Vector3 mid(0);
  for (const Vector3& v : c) mid += v;
  mid *= 0.125f;
  // Each face by the axis bit it holds fixed and that bit's value.
  for (int axis = 0; axis < 3; ++axis) {
    const int bit = 1 << axis;
    const int u = 1 << ((axis + 1) % 3);
    const int v = 1 << ((axis + 2) % 3);
    for (int side = 0; side < 2; ++side) {
      const int base = side ? bit : 0;
      const Vector3& a = c[base];
      const Vector3& b = c[base | u];
      const Vector3& d = c[base | u | v];
      const Vector3& e = c[base | v];
      const Vector3 outward = (a + b + d + e) * 0.25f - mid;
      Emit(out, a, b, d, outward);
      Emit(out, a, d, e, outward);
    }
  }
}

void NavObstacle::GetCorners(Vector3 (&out)[8]) const { BoxCorners(transform(), center_, size_, out); }

}  // namespace engine
