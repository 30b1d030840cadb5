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
    const Aabb before = s.aabb;
    s.aabb = ShapeBounds(s.shape);
    moved = true;
    MarkDirty(i);
    // Bodies asleep against a static collider that moves would hang in the air or stay inside it.
    if (wasIn && !s.body && s.touchCount > 0 && (before.min != s.aabb.min || before.max != s.aabb.max))
      WakeTouching(i);
  }
  // The cell items carry the bounds, layer, trigger flag and whether it rides a body.
  const bool itemStale =
      moved || s.layer != go->layer() || s.trigger != c->isTrigger_ || s.listedBody != (s.body != nullptr);
  if (itemStale) MarkDirty(i);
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
  if (!moved && wasIn && grow == 0 && !s.grown && !regrid) {
    if (itemStale) s.staleItems = true;  // in the same cells
    return;
  }
  s.fat = s.aabb;
  if (grow > 0) s.fat.Expand(grow);
  s.grown = grow > 0;
  GridPlace(i, itemStale);
}

void PhysicsSystem::WakeTouching(uint32_t slot) {
  if (slots_[slot].touchCount == 0) return;
  for (const Found& t : touching_)
    if (t.a == slot || t.b == slot)
      if (Rigidbody* other = slots_[t.a == slot ? t.b : t.a].body) WakeBody(other);
}

void PhysicsSystem::QueueSync(uint32_t slot) {
  Slot& s = slots_[slot];
  if (s.queued) return;
  s.queued = true;
  toSync_.push_back(slot);
}

// A collider skipped here would have been left as it was: its transform did not move (the moved list
// says so), nothing of it changed (its setters, a new layer and a queued destruction list it too), and no
// awake body grows it. Static colliders are so placed once and looked at again only when they move.
void PhysicsSystem::SyncAll(float dt) {
  ApplySettings();
  if (syncEvery_) {
    syncEvery_ = false;
    for (uint32_t i = 0; i < slots_.size(); ++i)
      if (slots_[i].collider) QueueSync(i);
  }
  moved_->Drain([this](GameObject& go) {
    for (const auto& comp : go.components())
      if (auto* c = TypeCast<Collider>(comp.get()); c && c->system_ == this) QueueSync(c->slot_);
  });
  for (const Rigidbody* b : LiveBodies()) {
    const bool still = b->sleeping_ && !b->isKinematic_;
    for (const uint32_t i : b->colliders_)
      if (!still || slots_[i].grown) QueueSync(i);
  }
  // In slot order, as a walk over every collider would go: the grid cells' item order, and through it the
  // order contacts are found in, stays the same whatever order the changes came in.
  std::sort(toSync_.begin(), toSync_.end());
  toSync_.erase(std::unique(toSync_.begin(), toSync_.end()), toSync_.end());
  // Colliders and their objects live all over the heap; fetching a few ahead hides most of the wait.
  constexpr size_t kAhead = 8;
  const size_t n = toSync_.size();
  for (size_t k = 0; k < n; ++k) {
    if (k + kAhead < n) {
      const Slot& ahead = slots_[toSync_[k + kAhead]];
      if (ahead.collider) {
        __builtin_prefetch(ahead.collider);
        __builtin_prefetch(ahead.object);
      }
    }
    const uint32_t i = toSync_[k];
    Slot& s = slots_[i];
    s.queued = false;
    if (s.collider) SyncSlot(i, false, dt);
  }
  stats_.syncedColliders += static_cast<uint32_t>(n);
  toSync_.clear();
}

void PhysicsSystem::SyncTransforms() { SyncAll(engine_->time().fixedDeltaTime); }

void PhysicsSystem::MarkDirty(uint32_t i) {
  uint64_t& word = dirtyBits_[i >> 6];
  const uint64_t bit = uint64_t{1} << (i & 63);
  if (word & bit) return;
  word |= bit;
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
    syncEvery_ = true;
  }
  for (Rigidbody* b : LiveBodies()) WakeBody(b);  // gravity or ground may have changed under them
}

}  // namespace engine
