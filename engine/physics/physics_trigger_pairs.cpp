// Trigger and touch pairs carried from step to step, and their enter/exit delivery.
#include "engine/physics/physics_system.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>

#include "engine/physics/physics_world_internal.h"

namespace engine {

// The world's tuning and helpers (physics_world_internal.h).
using namespace physics_detail;

void PhysicsSystem::MergeTriggerPairs() {
  nextPairs_.clear();
  exits_.clear();
  enters_.clear();
  size_t i = 0, j = 0;
  while (i < pairs_.size() || j < found_.size()) {
    if (j < found_.size() && j > 0 && found_[j].key == found_[j - 1].key) {
      ++j;
      continue;
    }
    if (j == found_.size() || (i < pairs_.size() && pairs_[i].key < found_[j].key)) {
      const Pair& p = pairs_[i++];
      if (p.heard) exits_.push_back({slots_[p.a].collider, slots_[p.b].collider, p.heard});
      --slots_[p.a].pairCount;
      --slots_[p.b].pairCount;
    } else if (i == pairs_.size() || found_[j].key < pairs_[i].key) {
      nextPairs_.push_back({found_[j].key, found_[j].a, found_[j].b, 0});
      enters_.push_back(found_[j].key);
      ++slots_[found_[j].a].pairCount;
      ++slots_[found_[j].b].pairCount;
      ++j;
    } else {
      nextPairs_.push_back(pairs_[i]);
      ++i;
      ++j;
    }
  }
  pairs_.swap(nextPairs_);
  stats_.triggerPairs = static_cast<uint32_t>(pairs_.size());
}

void PhysicsSystem::MergeTouching(float dt) {
  touchingNow_.clear();
  for (const Contact& c : contacts_) {
    if (c.a == UINT32_MAX) continue;
    // A pair starts touching when the step leaves it within kTouch, and keeps touching while it is still
    // a gathered contact, so a small bounce is not a second collision.
    const float after =
        c.separation + glm::dot(BodyAccess::Velocity(c.bodyB) - BodyAccess::Velocity(c.bodyA), c.normal) * dt;
    if (after >= kTouch) {
      auto it = std::lower_bound(touching_.begin(), touching_.end(), c.key,
                                 [](const Found& t, uint64_t k) { return t.key < k; });
      if (it == touching_.end() || it->key != c.key) continue;
    }
    const bool aOlder = slots_[c.a].serial < slots_[c.b].serial;
    touchingNow_.push_back({c.key, aOlder ? c.a : c.b, aOlder ? c.b : c.a});
  }
  // Contacts are in solver order; the merge below wants key order.
  std::sort(touchingNow_.begin(), touchingNow_.end(),
            [](const Found& x, const Found& y) { return x.key < y.key; });
  // Pairs whose bodies were not simulated this step (asleep, or static against asleep) stay as they were.
  auto kept = [&](const Found& t) {
    const Slot& a = slots_[t.a];
    const Slot& b = slots_[t.b];
    if (!a.participating || !b.participating) return false;
    return !(a.body && a.body->processed_) && !(b.body && b.body->processed_);
  };
  nextTouching_.clear();
  size_t i = 0, j = 0;
  while (i < touching_.size() || j < touchingNow_.size()) {
    if (j == touchingNow_.size() || (i < touching_.size() && touching_[i].key < touchingNow_[j].key)) {
      if (kept(touching_[i])) {
        nextTouching_.push_back(touching_[i]);
      } else {
        --slots_[touching_[i].a].touchCount;
        --slots_[touching_[i].b].touchCount;
      }
      ++i;
    } else if (i == touching_.size() || touchingNow_[j].key < touching_[i].key) {
      ++slots_[touchingNow_[j].a].touchCount;
      ++slots_[touchingNow_[j].b].touchCount;
      nextTouching_.push_back(touchingNow_[j++]);
    } else {
      nextTouching_.push_back(touchingNow_[j++]);
      ++i;
    }
  }
  collisionEnters_.clear();
  i = 0;
  for (const Found& t : nextTouching_) {
    while (i < touching_.size() && touching_[i].key < t.key) ++i;
    if (i == touching_.size() || touching_[i].key != t.key) collisionEnters_.push_back(t);
  }
  touching_.swap(nextTouching_);
}

// --- Delivery --------------------------------------------------------------------------------------------

PhysicsSystem::Pair* PhysicsSystem::FindPair(uint64_t key) {
  auto it = std::lower_bound(pairs_.begin(), pairs_.end(), key,
                             [](const Pair& p, uint64_t k) { return p.key < k; });
  return it != pairs_.end() && it->key == key ? &*it : nullptr;
}

const PhysicsSystem::Pair* PhysicsSystem::FindPair(uint64_t key) const {
  return const_cast<PhysicsSystem*>(this)->FindPair(key);
}

bool PhysicsSystem::AreTouching(const Collider* a, const Collider* b) const {
  if (!a || !b || a->system_ != this || b->system_ != this) return false;
  const Pair* p = FindPair(Key(slots_[a->slot_].serial, slots_[b->slot_].serial));
  return p && p->heard == 3;
}

// Index loops: a receiver may add components; none can be freed while a step or OnDisable runs.
void PhysicsSystem::DeliverEnter(GameObject* to, Collider* other) {
  const auto& comps = to->components();
  const size_t n = comps.size();
  for (size_t i = 0; i < n && i < comps.size(); ++i) comps[i]->OnTriggerEnter(other);
}

void PhysicsSystem::DeliverExit(GameObject* to, Collider* other) {
  const auto& comps = to->components();
  const size_t n = comps.size();
  for (size_t i = 0; i < n && i < comps.size(); ++i) comps[i]->OnTriggerExit(other);
}

void PhysicsSystem::Dispatch() {
  // Exits of this step were taken out of pairs_ already, so nothing a receiver does repeats them.
  for (size_t k = 0; k < exits_.size(); ++k) {
    const ExitEvent e = exits_[k];
    if (e.heard & 1) DeliverExit(e.a->gameObject(), e.b);
    if (e.heard & 2) DeliverExit(e.b->gameObject(), e.a);
  }
  // Enters are looked up again before each side hears: an earlier receiver may have ended the pair.
  for (size_t k = 0; k < enters_.size(); ++k) {
    const uint64_t key = enters_[k];
    Pair* p = FindPair(key);
    if (!p || (p->heard & 1)) continue;
    p->heard |= 1;
    Collider* a = slots_[p->a].collider;
    Collider* b = slots_[p->b].collider;
    DeliverEnter(a->gameObject(), b);
    p = FindPair(key);
    if (!p || (p->heard & 2)) continue;
    p->heard |= 2;
    DeliverEnter(b->gameObject(), a);
  }
  for (size_t k = 0; k < collisionEnters_.size(); ++k) {
    const Found t = collisionEnters_[k];
    const uint32_t older = static_cast<uint32_t>(t.key >> 32), newer = static_cast<uint32_t>(t.key);
    if (slots_[t.a].serial != older || slots_[t.b].serial != newer) continue;  // one of them left meanwhile
    Collider* a = slots_[t.a].collider;
    Collider* b = slots_[t.b].collider;
    {
      const auto& comps = a->gameObject()->components();
      const size_t n = comps.size();
      for (size_t i = 0; i < n && i < comps.size(); ++i) comps[i]->OnCollisionEnter(b);
    }
    if (slots_[t.a].serial != older || slots_[t.b].serial != newer) continue;
    {
      const auto& comps = b->gameObject()->components();
      const size_t n = comps.size();
      for (size_t i = 0; i < n && i < comps.size(); ++i) comps[i]->OnCollisionEnter(a);
    }
  }
}

}  // namespace engine
