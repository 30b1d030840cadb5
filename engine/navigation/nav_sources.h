#pragma once
// Scene geometry the navigation mesh is made from. Navigation::Build reads these once, from the active
// scene's objects that are active in the hierarchy with the component enabled; moving or changing one
// afterwards changes nothing until the next Build.
#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

// Ground agents may walk on. A box is solid: its top is the floor, its sides and bottom still block
// (a raised platform). A quad is a flat, two-sided floor in the object's local xz plane, size.x by
// size.z. Both are placed by the object's transform (position, rotation, scale), so a tilted quad is
// a ramp; faces steeper than the build's slope limit are not walkable.
class NavWalkable final : public Component {
 public:
  enum class Shape : uint8_t { kBox, kQuad };

  Shape shape() const { return shape_; }
  void SetShape(Shape s) { shape_ = s; }
  // Offset of the shape in the object's local space.
  const Vector3& center() const { return center_; }
  void SetCenter(const Vector3& c) { center_ = c; }
  // Full edge lengths in local space; a quad ignores y.
  const Vector3& size() const { return size_; }
  void SetSize(const Vector3& s) { size_ = s; }

  // World-space triangles of the shape as the transform is now, three vertices each, appended. Up-facing
  // faces wind so that (b - a) x (c - a) points up.
  void AppendTriangles(std::vector<Vector3>& out) const;

 private:
  Shape shape_ = Shape::kBox;
  Vector3 center_{0, 0, 0};
  Vector3 size_{1, 1, 1};
};

// A box nothing walks through, as machines in the yard are. It is not floor: it carves its footprint out
// of every floor where an agent standing there would meet it with its body, and the build keeps agents
// a radius away from the cut.
class NavObstacle final : public Component {
 public:
  const Vector3& center() const { return center_; }
  void SetCenter(const Vector3& c) { center_ = c; }
  const Vector3& size() const { return size_; }
  void SetSize(const Vector3& s) { size_ = s; }

  // The eight world-space corners as the transform is now.
  void GetCorners(Vector3 (&out)[8]) const;

 private:
  Vector3 center_{0, 0, 0};
  Vector3 size_{1, 1, 1};
};

}  // namespace engine
