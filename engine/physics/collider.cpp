/*
 * Connects colliders to a physics world and places their local shapes in world space. Enabling
 * registers a collider; after that, setters queue a sync of its entry, and disabling, destruction
 * or the destructor removes it if it is still registered. World shapes are computed from the
 * current transform on request, not stored here.
 */
#include "engine/physics/collider.h"

#include <cmath>

#include "engine/physics/narrow_phase.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"

namespace engine {

using physics_detail::ShapeKind;
using physics_detail::WorldShape;

void Collider::ShapeChanged() {
  ++shapeRevision_;
  // Outside a world there is no entry to sync, so only the revision moves.
  if (system_) system_->QueueSync(slot_);
}

void Collider::SetTrigger(bool trigger) {
  isTrigger_ = trigger;
  ShapeChanged();
}

void Collider::SetCenter(const Vector3& c) {
  center_ = c;
  ShapeChanged();
}

Rigidbody* Collider::attachedRigidbody() const {
  for (const Transform* t = &transform(); t; t = t->parent())
    if (Rigidbody* rb = t->gameObject()->GetComponent<Rigidbody>()) return rb;
  return nullptr;
}

Aabb Collider::bounds() const { return physics_detail::ShapeBounds(ComputeWorldShape()); }

void Collider::OnEnable() { PhysicsSystem::Of(*gameObject()->engine()).AddCollider(this); }

void Collider::OnDisable() {
  if (system_) system_->RemoveCollider(this, true);
}

// OnDisable has normally run; this covers a collider destroyed without it.
void Collider::OnDestroy() {
  if (system_) system_->RemoveCollider(this, true);
}

// Last resort when freed without the callbacks (no receiver may be alive to hear an exit).
Collider::~Collider() {
  if (system_) system_->RemoveCollider(this, false);
}

void SphereCollider::SetRadius(float r) {
  // A negative or NaN radius becomes 0.
  radius_ = r > 0 ? r : 0;
  ShapeChanged();
}

WorldShape SphereCollider::ComputeWorldShape() const {
  const Transform& t = transform();
  const Vector3 s = glm::abs(t.lossyScale());
  WorldShape w;
  w.kind = ShapeKind::kSphere;
  w.center = t.TransformPoint(center());
  // A sphere stays round under uneven scale: radius 0.5 with scale (1, -3, 2) gives 1.5.
  w.radius = radius_ * std::max(s.x, std::max(s.y, s.z));
  return w;
}

void BoxCollider::SetSize(const Vector3& s) {
  size_ = glm::abs(s);
  ShapeChanged();
}

WorldShape BoxCollider::ComputeWorldShape() const {
  const Transform& t = transform();
  WorldShape w;
  w.kind = ShapeKind::kBox;
  w.center = t.TransformPoint(center());
  // The absolute scale keeps half extents non-negative on mirrored objects: size 2 at scale -3
  // gives 3.
  w.half = size_ * 0.5f * glm::abs(t.lossyScale());
  w.axes = glm::mat3_cast(t.rotation());
  return w;
}

}  // namespace engine
