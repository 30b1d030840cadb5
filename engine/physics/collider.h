#pragma once
// Collider components. A collider takes part in the world of its object's Engine while it is enabled and
// its object is active; it leaves (and every zone it was in reports the exit) in OnDisable, which the
// Engine runs on deactivation, on disabling and before destroying — always before memory is freed.
#include <cstdint>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

class PhysicsSystem;
class Rigidbody;

// Axis-aligned box in world space, by its corners (the render model's Bounds is by centre and extents).
struct Aabb {
  Vector3 min{0, 0, 0};
  Vector3 max{0, 0, 0};

  Vector3 center() const { return (min + max) * 0.5f; }
  Vector3 size() const { return max - min; }
  Vector3 extents() const { return (max - min) * 0.5f; }
  bool Contains(const Vector3& p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
  }
  bool Intersects(const Aabb& o) const {
    return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y && min.z <= o.max.z &&
           max.z >= o.min.z;
  }
  void Expand(float amount) {
    min -= Vector3(amount);
    max += Vector3(amount);
  }
};

struct RaycastHit {
  Collider* collider = nullptr;  // null when the ray hit the ground plane
  Vector3 point{0, 0, 0};
  Vector3 normal{0, 0, 0};
  float distance = 0;
};

namespace physics_detail {
enum class ShapeKind : uint8_t { kSphere, kBox };
// A collider's shape placed in the world: what the narrow phase and the queries work on.
struct WorldShape {
  ShapeKind kind = ShapeKind::kSphere;
  Vector3 center{0, 0, 0};
  float radius = 0;       // sphere
  Vector3 half{0, 0, 0};  // box half extents, scaled
  glm::mat3 axes{1.f};    // box orientation, columns are its local x, y, z in the world
};
}  // namespace physics_detail

class Collider : public Component {
 public:
  // A trigger reports enter/exit and never pushes; a solid collider stops dynamic bodies.
  bool isTrigger() const { return isTrigger_; }
  void SetTrigger(bool trigger);
  // Offset of the shape in the object's local space.
  const Vector3& center() const { return center_; }
  void SetCenter(const Vector3& c);

  // The Rigidbody on this object or on the nearest ancestor that has one; null for a static collider.
  Rigidbody* attachedRigidbody() const;
  // World bounds of the shape as the transform is now.
  Aabb bounds() const;
  // The shape as the transform places it now.
  physics_detail::WorldShape worldShape() const { return ComputeWorldShape(); }

  // Joining and leaving the world; final so a subclass cannot forget to.
  void OnEnable() final;
  void OnDisable() final;
  void OnDestroy() final;
  ~Collider() override;

 protected:
  Collider() = default;
  void ShapeChanged();
  virtual physics_detail::WorldShape ComputeWorldShape() const = 0;

 private:
  friend class PhysicsSystem;
  Vector3 center_{0, 0, 0};
  bool isTrigger_ = false;
  uint32_t shapeRevision_ = 0;       // bumped by setters so the world refreshes the cached shape
  PhysicsSystem* system_ = nullptr;  // the world this collider is in, while enabled and active
  uint32_t slot_ = UINT32_MAX;       // its entry there
};

class SphereCollider final : public Collider {
 public:
  // Scaled by the largest component of the object's lossy scale.
  float radius() const { return radius_; }
  void SetRadius(float r);

 protected:
  physics_detail::WorldShape ComputeWorldShape() const override;

 private:
  float radius_ = 0.5f;
};

class BoxCollider final : public Collider {
 public:
  // Full edge lengths in local space; oriented by the object's rotation, scaled by its lossy scale.
  const Vector3& size() const { return size_; }
  void SetSize(const Vector3& s);

 protected:
  physics_detail::WorldShape ComputeWorldShape() const override;

 private:
  Vector3 size_{1, 1, 1};
};

}  // namespace engine
