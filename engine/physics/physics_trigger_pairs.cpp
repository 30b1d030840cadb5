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

// --- The pair store ------------------------------------------------------------------------------------

uint32_t PhysicsSystem::LinkPair(uint64_t key, uint32_t a, uint32_t b) {
  uint32_t id;
  if (!freePairs_.empty()) {
    id = freePairs_.back();
    freePairs_.pop_back();
  } else {
    id = static_cast<uint32_t>(pairs_.size());
    pairs_.emplace_back();
  }
  Pair& p = pairs_[id];
  p = Pair{};
  p.key = key;
  p.a = a;
  p.b = b;
  for (int side = 0; side < 2; ++side) {
    Slot& s = slots_[side == 0 ? a : b];
    p.next[side] = s.pairs;
    if (s.pairs != kNoPair) {
      Pair& head = pairs_[s.pairs];
      head.prev[head.Side(side == 0 ? a : b)] = id;
    }
    s.pairs = id;
    ++s.pairCount;
  }
  ++livePairs_;
  return id;
}

void PhysicsSystem::UnlinkPair(uint32_t id) {
  Pair& p = pairs_[id];
  for (int side = 0; side < 2; ++side) {
    const uint32_t slot = side == 0 ? p.a : p.b;
    Slot& s = slots_[slot];
    if (p.prev[side] != kNoPair) {
      Pair& before = pairs_[p.prev[side]];
      before.next[before.Side(slot)] = p.next[side];
    } else {
      s.pairs = p.next[side];
    }
    if (p.next[side] != kNoPair) {
      Pair& after = pairs_[p.next[side]];
      after.prev[after.Side(slot)] = p.prev[side];
    }
    --s.pairCount;
  }
  p.key = 0;
  freePairs_.push_back(id);
  --livePairs_;
}

uint32_t PhysicsSystem::FindPair(uint32_t slotA, uint32_t slotB, uint64_t key) const {
  const uint32_t from = slots_[slotA].pairCount <= slots_[slotB].pairCount ? slotA : slotB;
  for (uint32_t id = slots_[from].pairs; id != kNoPair;) {
    const Pair& p = pairs_[id];
    if (p.key == key) return id;
    id = p.next[p.Side(from)];
  }
  return kNoPair;
}

void PhysicsSystem::EndPairsOf(uint32_t slot, std::vector<ExitEvent>& out) {
  const size_t base = out.size();
  while (slots_[slot].pairs != kNoPair) {
    const uint32_t id = slots_[slot].pairs;
    const Pair& p = pairs_[id];
    if (p.heard) out.push_back({p.key, slots_[p.a].collider, slots_[p.b].collider, p.heard});
    UnlinkPair(id);
  }
  std::sort(out.begin() + static_cast<std::ptrdiff_t>(base), out.end(), ByKey);
}

// The search found the overlapping pairs of every changed collider (or of all of them); a pair of a changed
// collider that it did not find has ended. Exits and enters are delivered in key order, so the order of
// events does not depend on where the pairs sit in the store.
void PhysicsSystem::MergeTriggerPairs() {
  exits_.clear();
  enters_.clear();
  const uint32_t search = ++search_;
  for (const Found& f : found_) {
    uint32_t id = FindPair(f.a, f.b, f.key);
    if (id == kNoPair) {
      id = LinkPair(f.key, f.a, f.b);
      enters_.push_back({f.key, id});
    }
    pairs_[id].seen = search;
  }
  auto endUnseen = [&](uint32_t slot) {
    for (uint32_t id = slots_[slot].pairs; id != kNoPair;) {
      const Pair& p = pairs_[id];
      const uint32_t next = p.next[p.Side(slot)];
      if (p.seen != search) {
        if (p.heard) exits_.push_back({p.key, slots_[p.a].collider, slots_[p.b].collider, p.heard});
        UnlinkPair(id);
      }
      id = next;
    }
  };
  if (searchedAll_) {
    for (uint32_t i = 0; i < slots_.size(); ++i)
      if (slots_[i].pairs != kNoPair) endUnseen(i);
  } else {
    for (const uint32_t i : dirty_) endUnseen(i);
  }
  for (const uint32_t i : dirty_) dirtyBits_[i >> 6] &= ~(uint64_t{1} << (i & 63));
  dirty_.clear();
  std::sort(exits_.begin(), exits_.end(), ByKey);
  std::sort(enters_.begin(), enters_.end(), ByKey);
  stats_.triggerPairs = livePairs_;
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

bool PhysicsSystem::AreTouching(const Collider* a, const Collider* b) const {
  if (!a || !b || a == b || a->system_ != this || b->system_ != this) return false;
  const uint32_t id = FindPair(a->slot_, b->slot_, Key(slots_[a->slot_].serial, slots_[b->slot_].serial));
  return id != kNoPair && pairs_[id].heard == 3;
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
  // An entry whose key changed was ended (and maybe reused); pairs are only made by the search.
  auto live = [&](const EnterEvent& e) -> Pair* {
    Pair& p = pairs_[e.pair];
    return p.key == e.key ? &p : nullptr;
  };
  for (size_t k = 0; k < enters_.size(); ++k) {
    const EnterEvent e = enters_[k];
    Pair* p = live(e);
    if (!p || (p->heard & 1)) continue;
    p->heard |= 1;
    Collider* a = slots_[p->a].collider;
    Collider* b = slots_[p->b].collider;
    DeliverEnter(a->gameObject(), b);
    p = live(e);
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
