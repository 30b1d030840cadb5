// Colliders and bodies joining and leaving the world.
#include "engine/physics/physics_system.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>

#include "engine/physics/physics_world_internal.h"

namespace engine {

// The world's tuning and helpers (physics_world_internal.h).
using namespace physics_detail;

// --- Membership ----------------------------------------------------------------------------------------

void PhysicsSystem::AddCollider(Collider* c) {
  if (c->system_) return;
  uint32_t i;
  if (!freeSlots_.empty()) {
    i = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    i = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
    if (dirtyBits_.size() * 64 < slots_.size()) dirtyBits_.push_back(0);
  }
  // A dirty mark from its last holder stays: the slot is in dirty_ already, and listed once only.
  slots_[i] = Slot{};
  slots_[i].collider = c;
  slots_[i].object = c->gameObject();
  slots_[i].serial = nextSerial_++;
  c->system_ = this;
  c->slot_ = i;
  ++liveColliders_;
  moved_->Watch(c->transform());
  ResolveBody(i);
  // Placed at once, so a query right after creation finds it.
  SyncSlot(i, true, engine_->time().fixedDeltaTime);
}

void PhysicsSystem::RemoveCollider(Collider* c, bool deliverExits) {
  const uint32_t i = c->slot_;
  if (c->system_ != this || i >= slots_.size() || slots_[i].collider != c) return;
  GridRemove(i);
  Slot& s = slots_[i];
  if (s.body) std::erase(s.body->colliders_, i);
  s.body = nullptr;

  // Pairs end now, in steps of the collider's own pairs; the exits are kept on a stack, as a receiver may
  // make another collider leave. The touch list is scanned only when the collider is in it.
  const size_t base = leaveExits_.size();
  EndPairsOf(i, leaveExits_);
  // Bodies resting on it must fall again.
  if (s.touchCount > 0) {
    size_t w = 0;
    for (size_t r = 0; r < touching_.size(); ++r) {
      const Found t = touching_[r];
      if (t.a == i || t.b == i) {
        Slot& other = slots_[t.a == i ? t.b : t.a];
        --other.touchCount;
        if (other.body) WakeBody(other.body);
        continue;
      }
      touching_[w++] = t;
    }
    touching_.resize(w);
  }

  moved_->Unwatch(c->transform());
  // A stale entry in toSync_ finds the slot free, or synced already; one in dirty_ stays (its mark with
  // it) and finds no pairs.
  slots_[i] = Slot{};
  freeSlots_.push_back(i);
  --liveColliders_;
  c->system_ = nullptr;
  c->slot_ = UINT32_MAX;

  if (deliverExits) {
    const size_t end = leaveExits_.size();
    for (size_t k = base; k < end; ++k) {
      const ExitEvent e = leaveExits_[k];
      if (e.heard & 1) DeliverExit(e.a->gameObject(), e.b);
      if (e.heard & 2) DeliverExit(e.b->gameObject(), e.a);
    }
  }
  leaveExits_.resize(base);
}

void PhysicsSystem::AddBody(Rigidbody* b) {
  if (b->system_) return;
  b->system_ = this;
  b->index_ = static_cast<uint32_t>(bodies_.size());
  bodies_.push_back(b);
  b->writtenVersion_ = UINT64_MAX;
  b->sleeping_ = false;
  b->restSteps_ = 0;
  b->colliders_.clear();
  ResolveBodiesUnder(b->gameObject());
}

void PhysicsSystem::RemoveBody(Rigidbody* b) {
  if (b->system_ != this) return;
  bodies_[b->index_] = nullptr;
  ++bodyHoles_;
  b->system_ = nullptr;
  b->index_ = UINT32_MAX;
  for (uint32_t slot : b->colliders_) {
    slots_[slot].body = nullptr;
    QueueSync(slot);
    WakeTouching(slot);
  }
  b->colliders_.clear();
  b->mover_ = false;
  ResolveBodiesUnder(b->gameObject());
}

std::vector<Rigidbody*>& PhysicsSystem::LiveBodies() {
  if (bodyHoles_ == 0) return bodies_;
  std::erase(bodies_, nullptr);
  for (uint32_t k = 0; k < bodies_.size(); ++k) bodies_[k]->index_ = k;
  bodyHoles_ = 0;
  return bodies_;
}

void PhysicsSystem::WakeBody(Rigidbody* b) {
  b->sleeping_ = false;
  b->restSteps_ = 0;
}

void PhysicsSystem::ResolveBody(uint32_t slot) {
  Slot& s = slots_[slot];
  Rigidbody* found = nullptr;
  for (Transform* t = &s.collider->transform(); t; t = t->parent()) {
    if (Rigidbody* rb = t->gameObject()->GetComponent<Rigidbody>()) {
      // The nearest Rigidbody decides; a disabled one leaves the collider static.
      found = rb->system_ == this ? rb : nullptr;
      break;
    }
  }
  if (found != s.body) {
    if (s.body) std::erase(s.body->colliders_, slot);
    s.body = found;
    if (found) found->colliders_.push_back(slot);
    MarkDirty(slot);
    QueueSync(slot);  // its bounds grow with the new body's motion, or shrink back without one
  }
  s.parent = s.collider->transform().parent();
}

void PhysicsSystem::ResolveBodiesUnder(GameObject* go) {
  for (const auto& comp : go->components())
    if (auto* c = TypeCast<Collider>(comp.get()); c && c->system_ == this) ResolveBody(c->slot_);
  for (Transform* child : go->transform().children()) ResolveBodiesUnder(child->gameObject());
}

}  // namespace engine
