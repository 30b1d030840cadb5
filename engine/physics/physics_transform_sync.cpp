// Colliders follow their transforms; settings changes reach every slot.
#include "engine/physics/physics_system.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>

#include "engine/physics/physics_world_internal.h"

namespace engine {

// The world's tuning and helpers (physics_world_internal.h).
using namespace physics_detail;

// --- Colliders follow their transforms ------------------------------------------------------------------

void PhysicsSystem::SyncSlot(uint32_t i, bool force, float dt) {
  Slot& s = slots_[i];
  Collider* c = s.collider;
  const GameObject* go = s.object;
  // An object queued for destruction is gone for the world already: its pairs end at this step.
  if (!c->isActiveAndEnabled() || go->isDestroying()) {
    if (s.participating) {
      GridRemove(i);
      s.participating = false;
      MarkDirty(i);
    }
    return;
  }
  const Transform& t = go->transform();
  if (t.parent() != s.parent) {
    ResolveBody(i);
    force = true;
  }
  const uint64_t version = t.version();
  const bool wasIn = s.participating;
  bool moved = false;
  if (force || !wasIn || version != s.version || c->shapeRevision_ != s.shapeRevision) {
    s.version = version;
    s.shapeRevision = c->shapeRevision_;
    s.shape = c->ComputeWorldShape();
    if (!Finite(s.shape.center) || !std::isfinite(s.shape.radius) || !Finite(s.shape.half)) {
      if (s.participating) GridRemove(i);
      s.participating = false;
      MarkDirty(i);
      return;
    }
    s.aabb = ShapeBounds(s.shape);
    moved = true;
    MarkDirty(i);
  }
  if (s.layer != go->layer() || s.trigger != c->isTrigger_) MarkDirty(i);
  s.layer = go->layer();
  s.trigger = c->isTrigger_;
  s.participating = true;

  // Bodies reach into the cells they may move through this step.
  float grow = 0;
  if (const Rigidbody* b = s.body) {
    if (b->isKinematic_)
      grow = b->hasTarget_ ? glm::length(b->target_ - b->position_) + kMargin : 0.f;
    else if (!b->sleeping_)
      grow = glm::length(b->velocity_) * dt + kMargin;
  }
  const bool regrid = s.inGrid && s.inTriggerGrid != s.trigger;
  if (!moved && wasIn && grow == 0 && !s.grown && !regrid) return;
  s.fat = s.aabb;
  if (grow > 0) s.fat.Expand(grow);
  s.grown = grow > 0;
  GridPlace(i);
}

void PhysicsSystem::SyncAll(float dt) {
  ApplySettings();
  // Colliders and their objects live all over the heap; fetching a few ahead hides most of the wait.
  // A transform's version reads every ancestor: the parent last seen is fetched far ahead (only fetched:
  // it may be stale), and nearer, through the live transform, the grandparent.
  constexpr uint32_t kAhead = 8;
  constexpr uint32_t kNear = 4;
  const uint32_t n = static_cast<uint32_t>(slots_.size());
  for (uint32_t i = 0; i < n; ++i) {
    if (i + kAhead < n) {
      const Slot& ahead = slots_[i + kAhead];
      if (ahead.collider) {
        __builtin_prefetch(ahead.collider);
        __builtin_prefetch(&ahead.object->transform());
        __builtin_prefetch(ahead.object);
        if (ahead.parent) __builtin_prefetch(ahead.parent);
      }
    }
    if (i + kNear < n) {
      const Slot& near = slots_[i + kNear];
      if (near.collider)
        if (const Transform* parent = near.object->transform().parent())
          if (const Transform* grand = parent->parent()) __builtin_prefetch(grand);
    }
    if (slots_[i].collider) SyncSlot(i, false, dt);
  }
}

void PhysicsSystem::SyncTransforms() { SyncAll(engine_->time().fixedDeltaTime); }

void PhysicsSystem::MarkDirty(uint32_t i) {
  if (slots_[i].dirty) return;
  slots_[i].dirty = true;
  dirty_.push_back(i);
}

void PhysicsSystem::ApplySettings() {
  const auto& set = GlobalSettings();
  if (set.revision == settingsRevision_) return;
  settingsRevision_ = set.revision;
  if (solids_.cellSize() != set.cellSize) {
    solids_.Reset(set.cellSize);
    triggers_.Reset(set.cellSize);
    oversized_.clear();
    for (Slot& s : slots_) s.inGrid = false, s.participating = false;  // re-placed by the next sync
    allDirty_ = true;
  }
  for (Rigidbody* b : bodies_) WakeBody(b);  // gravity or ground may have changed under them
}

}  // namespace engine
