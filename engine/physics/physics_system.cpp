#include "engine/physics/physics_system.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>

#include "engine/physics/narrow_phase.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/settings.h"

namespace engine {

using physics_detail::GlobalSettings;
using physics_detail::LowestY;
using physics_detail::Separate;
using physics_detail::Separation;
using physics_detail::ShapeBounds;
using physics_detail::ShapeKind;
using physics_detail::WorldShape;

namespace {

constexpr float kMargin = 0.04f;        // contacts are gathered this far out, plus the step's closing motion
constexpr float kSlop = 0.005f;         // penetration left alone, so resting contacts stay closed
constexpr float kTouch = 0.01f;         // closer than this counts as touching
constexpr float kBaumgarte = 0.5f;      // share of the remaining penetration removed per position pass
constexpr float kMaxCorrection = 0.2f;  // per pass, so bodies spawned inside each other part gently
constexpr int kVelocityIterations = 10;
constexpr int kShockIterations = 2;       // last velocity passes treat the lower body of a contact as fixed
constexpr uint32_t kFloating = 1u << 20;  // level of a body nothing holds up
constexpr int kPositionIterations = 4;
constexpr float kRestitution = 0.1f;
constexpr float kBounceSpeed = 1.f;  // slower impacts do not bounce at all
constexpr float kFriction = 0.5f;
constexpr float kSleepSpeed = 0.05f;
constexpr float kSleepTime = 0.5f;
constexpr float kMaxSpeed = 100.f;
constexpr int64_t kMaxCells = 64;         // bigger colliders go to the oversized list
constexpr int64_t kMaxQueryCells = 4096;  // bigger queries look at every collider

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

struct KeyOrder {
  template <class T>
  bool operator()(const T& x, const T& y) const {
    return x.key < y.key;
  }
};
constexpr KeyOrder ByKey;

bool InMask(uint32_t mask, int layer) { return static_cast<unsigned>(layer) < 32 && ((mask >> layer) & 1u); }

}  // namespace

// Rigidbody state is private to the world; these read it for the solver.
struct BodyAccess {
  static bool Dynamic(const Rigidbody* b) { return b && !b->isKinematic_ && !b->sleeping_; }
  static float InvMass(const Rigidbody* b) { return Dynamic(b) ? 1.f / b->mass_ : 0.f; }
  static Vector3 Velocity(const Rigidbody* b) {
    return b && (!b->sleeping_ || b->isKinematic_) ? b->velocity_ : Vector3(0);
  }
  static Vector3 Delta(const Rigidbody* b) { return b ? b->delta_ : Vector3(0); }
};

// --- World lifetime ------------------------------------------------------------------------------------

PhysicsSystem& PhysicsSystem::Of(Engine& engine) { return engine.Module<PhysicsSystem>(); }

// Colliders and bodies normally all left in their OnDisable; one enabled since (by a destroy callback)
// is let go here without events, so that it never reaches the world once the Engine frees it.
void PhysicsSystem::OnEngineDestroyed(Engine& engine) {
  for (Slot& slot : slots_)
    if (slot.collider) {
      slot.collider->system_ = nullptr;
      slot.collider->slot_ = UINT32_MAX;
    }
  for (Rigidbody* b : bodies_) {
    b->system_ = nullptr;
    b->index_ = UINT32_MAX;
  }
  engine.RemoveSystem(this);
}

PhysicsSystem::PhysicsSystem(Engine& engine) : engine_(&engine) {
  slots_.reserve(256);
  bodies_.reserve(64);
  contacts_.reserve(256);
  found_.reserve(256);
  pairs_.reserve(256);
  nextPairs_.reserve(256);
  solids_.Reset(GlobalSettings().cellSize);
  triggers_.Reset(GlobalSettings().cellSize);
}

// With its Engine (OnEngineDestroyed), which has let go of every collider and body by then.
PhysicsSystem::~PhysicsSystem() = default;

uint64_t PhysicsSystem::Key(uint32_t serialA, uint32_t serialB) {
  if (serialA > serialB) std::swap(serialA, serialB);
  return (static_cast<uint64_t>(serialA) << 32) | serialB;
}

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
  }
  slots_[i] = Slot{};
  slots_[i].collider = c;
  slots_[i].object = c->gameObject();
  slots_[i].serial = nextSerial_++;
  c->system_ = this;
  c->slot_ = i;
  ++liveColliders_;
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

  // Pairs end now; the exits are kept on a stack, as a receiver may make another collider leave. Both
  // lists are scanned only when the collider is in them: a world with many pairs would otherwise pay
  // for every pair with each collider that leaves.
  const size_t base = leaveExits_.size();
  if (s.pairCount > 0) {
    size_t w = 0;
    for (size_t r = 0; r < pairs_.size(); ++r) {
      const Pair p = pairs_[r];
      if (p.a == i || p.b == i) {
        if (p.heard) leaveExits_.push_back({slots_[p.a].collider, slots_[p.b].collider, p.heard});
        --slots_[p.a == i ? p.b : p.a].pairCount;
        continue;
      }
      pairs_[w++] = p;
    }
    pairs_.resize(w);
  }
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

  if (s.dirty) std::erase(dirty_, i);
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
  b->sleepTimer_ = 0;
  b->colliders_.clear();
  ResolveBodiesUnder(b->gameObject());
}

void PhysicsSystem::RemoveBody(Rigidbody* b) {
  if (b->system_ != this) return;
  bodies_.erase(bodies_.begin() + b->index_);
  for (uint32_t k = b->index_; k < bodies_.size(); ++k) bodies_[k]->index_ = k;
  b->system_ = nullptr;
  b->index_ = UINT32_MAX;
  for (uint32_t slot : b->colliders_) {
    slots_[slot].body = nullptr;
    for (const Found& t : touching_)
      if (t.a == slot || t.b == slot)
        if (Rigidbody* other = slots_[t.a == slot ? t.b : t.a].body) WakeBody(other);
  }
  b->colliders_.clear();
  b->mover_ = false;
  ResolveBodiesUnder(b->gameObject());
}

void PhysicsSystem::WakeBody(Rigidbody* b) {
  b->sleeping_ = false;
  b->sleepTimer_ = 0;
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
  }
  s.parent = s.collider->transform().parent();
}

void PhysicsSystem::ResolveBodiesUnder(GameObject* go) {
  for (const auto& comp : go->components())
    if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->system_ == this) ResolveBody(c->slot_);
  for (Transform* child : go->transform().children()) ResolveBodiesUnder(child->gameObject());
}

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

void PhysicsSystem::GridPlace(uint32_t i) {
  Slot& s = slots_[i];
  const physics_detail::CellRange r = solids_.RangeOf(s.fat);
  const bool big = r.area() > kMaxCells;
  if (s.inGrid) {
    const bool sameGrid = s.inTriggerGrid == s.trigger;
    if (sameGrid && big && s.oversized) return;
    if (sameGrid && !big && !s.oversized && r == s.range) return;
    GridRemove(i);
  }
  s.range = r;
  s.oversized = big;
  s.inTriggerGrid = s.trigger;
  if (big)
    oversized_.push_back(i);
  else
    GridFor(s.trigger).Insert(i, r);
  s.inGrid = true;
}

void PhysicsSystem::GridRemove(uint32_t i) {
  Slot& s = slots_[i];
  if (!s.inGrid) return;
  if (s.oversized)
    std::erase(oversized_, i);
  else
    GridFor(s.inTriggerGrid).Remove(i, s.range);
  s.inGrid = false;
}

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

// --- Bodies ----------------------------------------------------------------------------------------------

void PhysicsSystem::PrepareBodies(float dt) {
  const auto& set = GlobalSettings();
  for (Rigidbody* b : bodies_) {
    b->mover_ = false;
    b->processed_ = false;
    b->delta_ = Vector3(0);
    Transform& t = b->transform();
    const uint64_t version = t.version();
    const Vector3 before = b->position_;
    const bool fresh = b->writtenVersion_ == UINT64_MAX;
    bool teleported = false;
    if (version != b->writtenVersion_) {
      // Someone else moved it (or it is new): the transform is the truth.
      b->position_ = t.position();
      b->writtenVersion_ = version;
      teleported = !fresh;
      if (!b->isKinematic_) WakeBody(b);
    }
    if (b->gameObject()->isDestroying()) {
      b->force_ = Vector3(0);
      continue;
    }
    if (b->isKinematic_) {
      if (b->hasTarget_) {
        b->velocity_ = (b->target_ - b->position_) / dt;
        b->mover_ = true;
      } else if (teleported) {
        // Moved by its transform: pushes what it went into as if it had travelled there.
        b->velocity_ = (b->position_ - before) / dt;
        b->mover_ = true;
      } else {
        b->velocity_ = Vector3(0);
      }
    } else if (!b->sleeping_) {
      Vector3 acc = b->force_ / b->mass_;
      if (b->useGravity_) acc += set.gravity;
      Vector3 v = b->velocity_ + acc * dt;
      if (b->drag_ > 0) v *= 1.f / (1.f + b->drag_ * dt);
      const float speed2 = glm::length2(v);
      if (!std::isfinite(speed2))
        v = Vector3(0);
      else if (speed2 > kMaxSpeed * kMaxSpeed)
        v *= kMaxSpeed / std::sqrt(speed2);
      b->velocity_ = v;
      b->mover_ = true;
    }
    b->force_ = Vector3(0);
  }
}

void PhysicsSystem::GatherContacts(Rigidbody* b, float dt) {
  b->processed_ = true;
  const auto& set = GlobalSettings();
  for (size_t k = 0; k < b->colliders_.size(); ++k) {
    const uint32_t sa = b->colliders_[k];
    const Slot& s = slots_[sa];
    if (!s.participating || s.trigger) continue;
    if (!b->isKinematic_ && set.groundEnabled) {
      const float sep = LowestY(s.shape) - set.groundHeight;
      const float approach = std::max(0.f, -b->velocity_.y);
      if (sep < kMargin + approach * dt) {
        Contact c{};
        c.key = Key(0, s.serial);
        c.a = UINT32_MAX;
        c.b = sa;
        c.bodyB = b;
        c.normal = Vector3(0, 1, 0);
        c.separation = sep;
        contacts_.push_back(c);
      }
    }
    if (s.oversized) {
      for (uint32_t j = 0; j < slots_.size(); ++j)
        if (j != sa && slots_[j].collider && slots_[j].inGrid) TryContact(sa, b, j, dt);
      continue;
    }
    const physics_detail::CellRange r = s.range;
    for (int32_t x = r.x0; x <= r.x1; ++x)
      for (int32_t z = r.z0; z <= r.z1; ++z) {
        const physics_detail::HashGrid::Cell* cell = solids_.Find(x, z);
        if (!cell) continue;
        for (uint32_t j : cell->items) {
          if (j == sa) continue;
          const Slot& o = slots_[j];
          // Meet each neighbour once: in the first cell both cover.
          if (std::max(r.x0, o.range.x0) != x || std::max(r.z0, o.range.z0) != z) continue;
          TryContact(sa, b, j, dt);
        }
      }
    for (size_t q = 0; q < oversized_.size(); ++q) TryContact(sa, b, oversized_[q], dt);
  }
}

void PhysicsSystem::TryContact(uint32_t sa, Rigidbody* b, uint32_t sb, float dt) {
  const Slot& s = slots_[sa];
  const Slot& o = slots_[sb];
  // Cheapest first: what sits in the slot array before what needs the body.
  if (!o.participating || o.trigger || !s.fat.Intersects(o.fat)) return;
  Rigidbody* ob = o.body;
  if (ob == b || (ob && ob->processed_)) return;  // same body, or that body already met this one
  const bool dynA = !b->isKinematic_;
  const bool dynB = ob && !ob->isKinematic_;
  if (!dynA && !dynB) return;
  if (!GlobalSettings().Meet(s.layer, o.layer)) return;
  ++stats_.candidatePairs;
  ++stats_.narrowPhaseChecks;
  const Separation sep = Separate(s.shape, o.shape);
  const float approach =
      std::max(0.f, -glm::dot(BodyAccess::Velocity(ob) - BodyAccess::Velocity(b), sep.normal));
  if (sep.distance >= kMargin + approach * dt) return;
  if (dynB && ob->sleeping_ && sep.distance - approach * dt < kTouch) {
    // Touched this step: it wakes and gathers its own contacts later in this same pass.
    WakeBody(ob);
    ob->mover_ = true;
    movers_.push_back(ob);
  }
  Contact c{};
  c.key = Key(s.serial, o.serial);
  c.a = sa;
  c.b = sb;
  c.bodyA = b;
  c.bodyB = ob;
  c.normal = sep.normal;
  c.separation = sep.distance;
  contacts_.push_back(c);
}

void PhysicsSystem::Simulate(float dt) {
  contacts_.clear();
  movers_.clear();
  for (Rigidbody* b : bodies_)
    if (b->mover_) movers_.push_back(b);
  for (size_t k = 0; k < movers_.size(); ++k) GatherContacts(movers_[k], dt);  // may wake more movers
  stats_.awakeBodies = static_cast<uint32_t>(movers_.size());
  if (movers_.empty()) return;
  for (uint32_t k = 0; k < movers_.size(); ++k) movers_[k]->moverIndex_ = k;
  ComputeLevels();
  SolveContacts(dt);
  for (Rigidbody* b : movers_) {
    if (!b->isKinematic_) {
      b->delta_ = b->velocity_ * dt;
    } else if (b->hasTarget_) {
      b->delta_ = b->target_ - b->position_;
      b->hasTarget_ = false;
    }
  }
  CorrectPositions();

  for (Rigidbody* b : movers_) {
    if (!Finite(b->delta_)) {
      b->delta_ = Vector3(0);
      b->velocity_ = Vector3(0);
    }
    if (b->delta_ == Vector3(0)) continue;
    b->position_ += b->delta_;
    Transform& t = b->transform();
    t.SetPosition(b->position_);
    b->writtenVersion_ = t.version();
    for (size_t k = 0; k < b->colliders_.size(); ++k) SyncSlot(b->colliders_[k], true, dt);
  }
  UpdateSleep(dt);
}

// Support levels: 1 for a body resting on something static, n + 1 on a body of level n. Contacts are
// solved bottom-up, and the last passes treat the lower body as fixed (shock propagation), so a light
// body under a heavy one holds it up at once instead of being driven into the floor.
void PhysicsSystem::ComputeLevels() {
  for (Rigidbody* b : movers_) b->level_ = kFloating;
  auto levelOf = [](const Rigidbody* b) { return BodyAccess::Dynamic(b) ? b->level_ : 0u; };
  for (int pass = 0; pass < 8; ++pass) {
    bool changed = false;
    for (const Contact& c : contacts_) {
      // The normal points from a to b: a is below when it points up.
      Rigidbody* upper;
      uint32_t below;
      if (c.normal.y > 0.7f) {
        upper = c.bodyB;
        below = levelOf(c.bodyA);
      } else if (c.normal.y < -0.7f) {
        upper = c.bodyA;
        below = levelOf(c.bodyB);
      } else {
        continue;
      }
      if (!BodyAccess::Dynamic(upper) || below == kFloating || below + 1 >= upper->level_) continue;
      upper->level_ = below + 1;
      changed = true;
    }
    if (!changed) break;
  }
  for (Contact& c : contacts_) {
    c.levelA = levelOf(c.bodyA);
    c.levelB = levelOf(c.bodyB);
  }
  std::sort(contacts_.begin(), contacts_.end(), [](const Contact& x, const Contact& y) {
    const uint32_t lx = std::min(x.levelA, x.levelB), ly = std::min(y.levelA, y.levelB);
    return lx != ly ? lx < ly : x.key < y.key;
  });
}

// Inverse masses of a contact, with the lower body fixed when shock is on.
PhysicsSystem::Masses PhysicsSystem::MassesOf(float invA, float invB, uint32_t levelA, uint32_t levelB,
                                              bool shock) {
  Masses m{invA, invB, 0};
  if (shock && levelA < levelB) m.a = 0;
  if (shock && levelB < levelA) m.b = 0;
  const float sum = m.a + m.b;
  m.effective = sum > 0 ? 1.f / sum : 0.f;
  return m;
}

void PhysicsSystem::SolveContacts(float dt) {
  for (Contact& c : contacts_) {
    c.invMassA = BodyAccess::InvMass(c.bodyA);
    c.invMassB = BodyAccess::InvMass(c.bodyB);
    const float sum = c.invMassA + c.invMassB;
    c.effectiveMass = sum > 0 ? 1.f / sum : 0.f;
    // Static, asleep and kinematic-at-rest bodies read as still; only dynamic ones are ever written.
    c.velocityA = c.bodyA && (c.invMassA > 0 || c.bodyA->isKinematic_) ? &c.bodyA->velocity_ : &still_;
    c.velocityB = c.bodyB && (c.invMassB > 0 || c.bodyB->isKinematic_) ? &c.bodyB->velocity_ : &still_;
    const float vn = glm::dot(*c.velocityB - *c.velocityA, c.normal);
    // Apart: may close the gap this step and no more (no tunnelling). Overlapping: stop closing; the
    // position pass pushes them apart without adding speed.
    float target = c.separation > 0 ? -c.separation / dt : 0.f;
    if (c.separation < kTouch && vn < -kBounceSpeed) target = std::max(target, -kRestitution * vn);
    c.targetSpeed = target;
    c.normalImpulse = 0;
    c.tangentImpulse = Vector3(0);
    c.friction = kFriction;
    c.shock = MassesOf(c.invMassA, c.invMassB, c.levelA, c.levelB, true);
  }
  for (int it = 0; it < kVelocityIterations; ++it) {
    const bool shock = it >= kVelocityIterations - kShockIterations;
    for (Contact& c : contacts_) {
      if (c.effectiveMass == 0) continue;
      const Masses m = shock ? c.shock : Masses{c.invMassA, c.invMassB, c.effectiveMass};
      if (m.effective == 0) continue;
      Vector3& va = *c.velocityA;
      Vector3& vb = *c.velocityB;
      const float vn = glm::dot(vb - va, c.normal);
      const float impulse = std::max(c.normalImpulse + (c.targetSpeed - vn) * m.effective, 0.f);
      const float dn = impulse - c.normalImpulse;
      c.normalImpulse = impulse;
      if (m.a > 0) va -= c.normal * (dn * m.a);
      if (m.b > 0) vb += c.normal * (dn * m.b);

      const Vector3 rel = vb - va;
      const Vector3 slide = rel - c.normal * glm::dot(rel, c.normal);
      Vector3 tangent = c.tangentImpulse - slide * m.effective;
      const float limit = c.friction * c.normalImpulse;
      const float len2 = glm::length2(tangent);
      if (len2 > limit * limit) tangent *= len2 > 0 ? limit / std::sqrt(len2) : 0.f;
      const Vector3 dT = tangent - c.tangentImpulse;
      c.tangentImpulse = tangent;
      if (m.a > 0) va -= dT * m.a;
      if (m.b > 0) vb += dT * m.b;
    }
  }
}

void PhysicsSystem::CorrectPositions() {
  const auto& set = GlobalSettings();
  for (int it = 0; it < kPositionIterations; ++it) {
    const bool shock = it == kPositionIterations - 1;
    for (const Contact& c : contacts_) {
      if (c.effectiveMass == 0) continue;
      const Masses m = shock ? c.shock : Masses{c.invMassA, c.invMassB, c.effectiveMass};
      if (m.effective == 0) continue;
      float sep;
      Vector3 n;
      WorldShape sb = slots_[c.b].shape;
      sb.center += BodyAccess::Delta(c.bodyB);
      if (c.a == UINT32_MAX) {
        sep = LowestY(sb) - set.groundHeight;
        n = Vector3(0, 1, 0);
      } else {
        WorldShape sa = slots_[c.a].shape;
        sa.center += BodyAccess::Delta(c.bodyA);
        const Separation s = Separate(sa, sb);
        sep = s.distance;
        n = s.normal;
      }
      if (sep >= -kSlop) continue;
      const float correction = std::min((-sep - kSlop) * (shock ? 1.f : kBaumgarte), kMaxCorrection);
      const float k = correction * m.effective;
      if (m.a > 0) c.bodyA->delta_ -= n * (k * m.a);
      if (m.b > 0) c.bodyB->delta_ += n * (k * m.b);
    }
  }
}

void PhysicsSystem::UpdateSleep(float dt) {
  const uint32_t n = static_cast<uint32_t>(movers_.size());
  islands_.resize(n);
  islandSlowest_.assign(n, kSleepTime * 2);
  for (uint32_t k = 0; k < n; ++k) islands_[k] = k;
  auto root = [&](uint32_t k) {
    while (islands_[k] != k) k = islands_[k] = islands_[islands_[k]];
    return k;
  };
  for (Rigidbody* b : movers_) {
    if (b->isKinematic_) continue;
    if (glm::length2(b->velocity_) < kSleepSpeed * kSleepSpeed)
      b->sleepTimer_ += dt;
    else
      b->sleepTimer_ = 0;
  }
  // Bodies pressing on each other sleep together or not at all.
  for (const Contact& c : contacts_) {
    if (!BodyAccess::Dynamic(c.bodyA) || !BodyAccess::Dynamic(c.bodyB)) continue;
    if (c.normalImpulse <= 0 && c.separation >= kTouch) continue;
    const uint32_t ra = root(c.bodyA->moverIndex_), rb = root(c.bodyB->moverIndex_);
    if (ra != rb) islands_[ra] = rb;
  }
  for (uint32_t k = 0; k < n; ++k) {
    const Rigidbody* b = movers_[k];
    if (b->isKinematic_) continue;
    float& slowest = islandSlowest_[root(k)];
    slowest = std::min(slowest, b->sleepTimer_);
  }
  for (uint32_t k = 0; k < n; ++k) {
    Rigidbody* b = movers_[k];
    if (b->isKinematic_ || islandSlowest_[root(k)] < kSleepTime) continue;
    b->sleeping_ = true;
    b->velocity_ = Vector3(0);
  }
}

// --- Triggers --------------------------------------------------------------------------------------------

void PhysicsSystem::TestTriggerPair(uint32_t a, uint32_t b, const physics_detail::Settings& set) {
  const Slot& A = slots_[a];
  const Slot& B = slots_[b];
  if (!A.trigger && !B.trigger) return;
  if (A.body && A.body == B.body) return;
  if (A.object == B.object) return;
  if (!set.Meet(A.layer, B.layer)) return;
  ++stats_.candidatePairs;
  if (!A.aabb.Intersects(B.aabb)) return;
  ++stats_.narrowPhaseChecks;
  if (Separate(A.shape, B.shape).distance >= 0) return;
  if (A.serial < B.serial)
    found_.push_back({Key(A.serial, B.serial), a, b});
  else
    found_.push_back({Key(A.serial, B.serial), b, a});
}

void PhysicsSystem::FindTriggerPairs() {
  found_.clear();
  const auto& set = GlobalSettings();
  if (set.matrixRevision != matrixRevision_) {
    matrixRevision_ = set.matrixRevision;
    allDirty_ = true;
  }
  if (allDirty_) {
    for (const auto& cell : triggers_.cells()) {
      const auto& items = cell.items;
      const size_t n = items.size();
      if (n == 0) continue;
      const physics_detail::HashGrid::Cell* solid = solids_.Find(cell.x, cell.z);
      for (size_t i = 0; i < n; ++i) {
        const Slot& A = slots_[items[i]];
        // Each pair once: in the first cell both cover.
        auto first = [&](const Slot& B) {
          return std::max(A.range.x0, B.range.x0) == cell.x && std::max(A.range.z0, B.range.z0) == cell.z;
        };
        for (size_t j = i + 1; j < n; ++j)
          if (first(slots_[items[j]])) TestTriggerPair(items[i], items[j], set);
        if (solid)
          for (const uint32_t b : solid->items)
            if (first(slots_[b])) TestTriggerPair(items[i], b, set);
      }
    }
    for (size_t q = 0; q < oversized_.size(); ++q) {
      const uint32_t a = oversized_[q];
      for (uint32_t j = 0; j < slots_.size(); ++j) {
        const Slot& o = slots_[j];
        if (j == a || !o.collider || !o.inGrid || (o.oversized && j < a)) continue;
        TestTriggerPair(a, j, set);
      }
    }
    for (const uint32_t i : dirty_) slots_[i].dirty = false;
    dirty_.clear();
    allDirty_ = false;
    std::sort(found_.begin(), found_.end(), ByKey);
    return;
  }
  // Neither changed: still as they were, and still in key order.
  for (const Pair& p : pairs_)
    if (!slots_[p.a].dirty && !slots_[p.b].dirty) found_.push_back({p.key, p.a, p.b});
  const size_t kept = found_.size();
  for (size_t k = 0; k < dirty_.size(); ++k) PairAround(dirty_[k], set);
  for (const uint32_t i : dirty_) slots_[i].dirty = false;
  dirty_.clear();
  // Only the pairs of changed colliders need sorting; a full sort of every pair each step grew as
  // n log n with the yard.
  const auto mid = found_.begin() + static_cast<std::ptrdiff_t>(kept);
  std::sort(mid, found_.end(), ByKey);
  if (kept == 0 || mid == found_.end()) return;
  foundMerge_.clear();
  std::merge(found_.begin(), mid, mid, found_.end(), std::back_inserter(foundMerge_), ByKey);
  found_.swap(foundMerge_);
}

// Trigger pairs of one changed collider with its neighbours; of two changed ones, the lower slot works
// the pair out.
void PhysicsSystem::PairAround(uint32_t a, const physics_detail::Settings& set) {
  const Slot& A = slots_[a];
  if (!A.participating || !A.inGrid) return;
  auto consider = [&](uint32_t b) {
    if (b == a) return;
    const Slot& B = slots_[b];
    if (B.dirty && b < a) return;
    if (!A.trigger && !B.trigger) return;
    TestTriggerPair(a, b, set);
  };
  if (A.oversized) {
    for (uint32_t j = 0; j < slots_.size(); ++j)
      if (slots_[j].collider && slots_[j].inGrid) consider(j);
    return;
  }
  const physics_detail::CellRange r = A.range;
  // A solid collider can only pair with triggers.
  for (int g = A.trigger ? 0 : 1; g < 2; ++g) {
    const physics_detail::HashGrid& grid = g == 0 ? solids_ : triggers_;
    for (int32_t x = r.x0; x <= r.x1; ++x)
      for (int32_t z = r.z0; z <= r.z1; ++z) {
        const physics_detail::HashGrid::Cell* cell = grid.Find(x, z);
        if (!cell) continue;
        for (const uint32_t b : cell->items) {
          const Slot& B = slots_[b];
          if (std::max(r.x0, B.range.x0) != x || std::max(r.z0, B.range.z0) != z) continue;
          consider(b);
        }
      }
  }
  for (size_t q = 0; q < oversized_.size(); ++q) consider(oversized_[q]);
}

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

// --- Step ------------------------------------------------------------------------------------------------

void PhysicsSystem::OnFixedStep() { Step(engine_->time().fixedDeltaTime); }

void PhysicsSystem::Step(float dt) {
  if (inStep_ || !(dt > 0)) return;  // a receiver stepping the world again would corrupt this step
  inStep_ = true;
  stats_ = {};
  ApplySettings();
  PrepareBodies(dt);
  SyncAll(dt);
  Simulate(dt);
  FindTriggerPairs();
  MergeTriggerPairs();
  MergeTouching(dt);
  stats_.contacts = static_cast<uint32_t>(contacts_.size());
  Dispatch();
  inStep_ = false;
}

// --- Queries ---------------------------------------------------------------------------------------------

template <class F>
void PhysicsSystem::ForEachNear(const Aabb& box, F&& f) {
  if (++queryStamp_ == 0) {
    for (Slot& s : slots_) s.stamp = 0;
    queryStamp_ = 1;
  }
  const physics_detail::CellRange r = solids_.RangeOf(box);
  if (r.area() > kMaxQueryCells) {
    for (uint32_t i = 0; i < slots_.size(); ++i)
      if (slots_[i].collider && slots_[i].inGrid) f(i);
    return;
  }
  for (const physics_detail::HashGrid* grid : {&solids_, &triggers_})
    for (int32_t x = r.x0; x <= r.x1; ++x)
      for (int32_t z = r.z0; z <= r.z1; ++z)
        if (const auto* cell = grid->Find(x, z))
          for (uint32_t i : cell->items)
            if (slots_[i].stamp != queryStamp_) {
              slots_[i].stamp = queryStamp_;
              f(i);
            }
  for (size_t q = 0; q < oversized_.size(); ++q) f(oversized_[q]);
}

bool PhysicsSystem::OverlapSphere(const Vector3& center, float radius, uint32_t layerMask,
                                  std::vector<Collider*>& out, bool includeTriggers) {
  out.clear();
  if (!Finite(center) || !(radius >= 0)) return false;
  SyncAll(engine_->time().fixedDeltaTime);
  WorldShape q;
  q.kind = ShapeKind::kSphere;
  q.center = center;
  q.radius = radius;
  const Aabb box = ShapeBounds(q);
  ForEachNear(box, [&](uint32_t i) {
    const Slot& s = slots_[i];
    if (!s.participating || !InMask(layerMask, s.layer) || (s.trigger && !includeTriggers)) return;
    if (!s.aabb.Intersects(box)) return;
    if (Separate(q, s.shape).distance <= 0) out.push_back(s.collider);
  });
  std::sort(out.begin(), out.end(), [&](const Collider* a, const Collider* b) {
    return slots_[a->slot_].serial < slots_[b->slot_].serial;
  });
  return !out.empty();
}

bool PhysicsSystem::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                            uint32_t layerMask, RaycastHit& hit, bool includeTriggers) {
  const float len = glm::length(direction);
  if (!Finite(origin) || !(len > 1e-8f) || !std::isfinite(len) || !(maxDistance >= 0)) return false;
  SyncAll(engine_->time().fixedDeltaTime);
  const Vector3 d = direction / len;
  float best = maxDistance;
  bool any = false;
  const auto& set = GlobalSettings();
  if (set.groundEnabled && InMask(layerMask, set.groundLayer) && d.y < 0 && origin.y > set.groundHeight) {
    const float t = (origin.y - set.groundHeight) / -d.y;
    if (t <= best) {
      best = t;
      hit = {nullptr, origin + d * t, Vector3(0, 1, 0), t};
      any = true;
    }
  }
  if (++queryStamp_ == 0) {
    for (Slot& s : slots_) s.stamp = 0;
    queryStamp_ = 1;
  }
  auto consider = [&](uint32_t i) {
    Slot& s = slots_[i];
    if (s.stamp == queryStamp_) return;
    s.stamp = queryStamp_;
    if (!s.participating || !InMask(layerMask, s.layer) || (s.trigger && !includeTriggers)) return;
    float t;
    Vector3 n;
    if (physics_detail::RayShape(s.shape, origin, d, best, t, n) && (!any || t < best)) {
      best = t;
      hit = {s.collider, origin + d * t, n, t};
      any = true;
    }
  };
  for (size_t q = 0; q < oversized_.size(); ++q) consider(oversized_[q]);

  // Walk the cells under the ray (on the ground plane), nearest first, within the area ever occupied.
  physics_detail::CellRange occ = solids_.occupied();
  if (const physics_detail::CellRange& t = triggers_.occupied(); !t.empty()) {
    if (occ.empty()) {
      occ = t;
    } else {
      occ.x0 = std::min(occ.x0, t.x0);
      occ.z0 = std::min(occ.z0, t.z0);
      occ.x1 = std::max(occ.x1, t.x1);
      occ.z1 = std::max(occ.z1, t.z1);
    }
  }
  if (occ.empty()) return any;
  const float cs = solids_.cellSize();
  const float lo[2] = {occ.x0 * cs, occ.z0 * cs};
  const float hi[2] = {(occ.x1 + 1) * cs, (occ.z1 + 1) * cs};
  const float o2[2] = {origin.x, origin.z};
  const float d2[2] = {d.x, d.z};
  float t0 = 0, t1 = best;
  for (int k = 0; k < 2; ++k) {
    if (std::fabs(d2[k]) < 1e-12f) {
      if (o2[k] < lo[k] || o2[k] > hi[k]) return any;
      continue;
    }
    float ta = (lo[k] - o2[k]) / d2[k], tb = (hi[k] - o2[k]) / d2[k];
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
  }
  if (t0 > t1) return any;
  const Vector3 start = origin + d * t0;
  int32_t cell[2] = {std::clamp(solids_.CellOf(start.x), occ.x0, occ.x1),
                     std::clamp(solids_.CellOf(start.z), occ.z0, occ.z1)};
  const int32_t lim0[2] = {occ.x0, occ.z0}, lim1[2] = {occ.x1, occ.z1};
  int32_t step[2];
  float tMax[2], tDelta[2];
  for (int k = 0; k < 2; ++k) {
    if (std::fabs(d2[k]) < 1e-12f) {
      step[k] = 0;
      tMax[k] = tDelta[k] = std::numeric_limits<float>::infinity();
      continue;
    }
    step[k] = d2[k] > 0 ? 1 : -1;
    const float boundary = (cell[k] + (step[k] > 0 ? 1 : 0)) * cs;
    tMax[k] = (boundary - o2[k]) / d2[k];
    tDelta[k] = cs / std::fabs(d2[k]);
  }
  for (;;) {
    if (const auto* c = solids_.Find(cell[0], cell[1]))
      for (size_t q = 0; q < c->items.size(); ++q) consider(c->items[q]);
    if (includeTriggers)
      if (const auto* c = triggers_.Find(cell[0], cell[1]))
        for (size_t q = 0; q < c->items.size(); ++q) consider(c->items[q]);
    const int k = tMax[0] < tMax[1] ? 0 : 1;
    if (!(tMax[k] <= std::min(best, t1))) break;  // the next cell starts beyond the nearest hit
    cell[k] += step[k];
    if (cell[k] < lim0[k] || cell[k] > lim1[k]) break;
    tMax[k] += tDelta[k];
  }
  return any;
}

}  // namespace engine
