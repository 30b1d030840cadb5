// Bodies: forces, contacts, the velocity and position passes, sleep.
#include "engine/physics/physics_system.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>

#include "engine/physics/physics_world_internal.h"

namespace engine {

// The world's tuning and helpers (physics_world_internal.h).
using namespace physics_detail;

// --- Bodies ----------------------------------------------------------------------------------------------

void PhysicsSystem::PrepareBodies(float dt) {
  const auto& set = GlobalSettings();
  for (Rigidbody* b : LiveBodies()) {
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
        // position_ already holds the new place and delta_ stays 0, so the velocity acts on
        // contacts without moving the body a second time.
        b->mover_ = true;
      } else {
        b->velocity_ = Vector3(0);
      }
    } else if (!b->sleeping_) {
      Vector3 acc = b->force_ / b->mass_;
      if (b->useGravity_) acc += set.gravity;
      Vector3 v = b->velocity_ + acc * dt;
      // Dividing by 1 + drag * dt cannot reverse the motion, however large the drag: drag 2 at dt
      // 0.02 gives a factor of 1 / 1.04, about 0.96.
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
  // Marked before the search so that a mover handled later skips this body in TryContact, and the
  // pair yields one contact.
  b->processed_ = true;
  const auto& set = GlobalSettings();
  for (size_t k = 0; k < b->colliders_.size(); ++k) {
    const uint32_t sa = b->colliders_[k];
    const Slot& s = slots_[sa];
    if (!s.participating || s.trigger) continue;
    if (!b->isKinematic_ && set.groundEnabled) {
      const float sep = LowestY(s.shape) - set.groundHeight;
      const float approach = std::max(0.f, -b->velocity_.y);
      // The reach grows by the distance the body can fall this step, so a fast one gets its
      // contact before it passes the ground: at 10 down and dt 0.02, 0.2 beyond kMargin.
      if (sep < kMargin + approach * dt) {
        Contact c{};
        // Serials start at 1, so 0 stands for the ground without clashing with a collider's key.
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
        for (const CellItem& item : cell->items) {
          // Meet each neighbour once: in the first cell both cover.
          if (item.slot == sa || !item.FirstShared(r, x, z)) continue;
          TryContact(sa, b, item.slot, dt);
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
  // The normal points from sa to sb, so a negative relative speed along it means closing. At
  // closing speed 5 and dt 0.02, approach * dt adds a reach of 0.1.
  const float approach =
      std::max(0.f, -glm::dot(BodyAccess::Velocity(ob) - BodyAccess::Velocity(b), sep.normal));
  if (sep.distance >= kMargin + approach * dt) return;
  // A sleeper is woken here only when the gap can shrink below kTouch this step; a farther one
  // still gets a contact but is left asleep.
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
  for (Rigidbody* b : LiveBodies())
    if (b->mover_) movers_.push_back(b);
  // Walked by index because TryContact appends the bodies it wakes, which can reallocate movers_;
  // the appended ones get their turn in this loop.
  for (size_t k = 0; k < movers_.size(); ++k) GatherContacts(movers_[k], dt);  // may wake more movers
  stats_.awakeBodies = static_cast<uint32_t>(movers_.size());
  if (movers_.empty()) return;
  // Numbered only now that the list is final; UpdateSleep uses the number as the index into
  // islands_.
  for (uint32_t k = 0; k < movers_.size(); ++k) movers_[k]->moverIndex_ = k;
  ComputeLevels();
  SolveContacts(dt);
  for (Rigidbody* b : movers_) {
    if (!b->isKinematic_) {
      b->delta_ = b->velocity_ * dt;
    } else if (b->hasTarget_) {
      // The remainder is taken directly, so the body lands on the target without going through
      // velocity * dt, and the target is used up.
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
    // Remembering the version of our own write keeps the next PrepareBodies from taking it for an
    // outside move, which would wake the body.
    b->writtenVersion_ = t.version();
    // The slots still hold the shapes from before the solve; the trigger search that follows in
    // Step needs the new ones.
    for (size_t k = 0; k < b->colliders_.size(); ++k) SyncSlot(b->colliders_[k], true, dt);
  }
  UpdateSleep();
}

// Support levels: 1 for a body resting on something static, n + 1 on a body of level n. Contacts are
// solved bottom-up, and the last passes treat the lower body as fixed (shock propagation), so a light
// body under a heavy one holds it up at once instead of being driven into the floor.
void PhysicsSystem::ComputeLevels() {
  for (Rigidbody* b : movers_) b->level_ = kFloating;
  auto levelOf = [](const Rigidbody* b) { return BodyAccess::Dynamic(b) ? b->level_ : 0u; };
  // Levels climb through the contacts in list order, so one pass may raise a stack by a single
  // body; after 8 passes a high body can still be kFloating.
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
      // Levels only go down, so a body keeps its shortest way to the ground: one touching both the
      // floor and a body of level 2 ends at 1.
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
  // The key breaks ties, so the solving order depends on creation order and not on how the grid
  // was walked.
  std::sort(contacts_.begin(), contacts_.end(), [](const Contact& x, const Contact& y) {
    const uint32_t lx = std::min(x.levelA, x.levelB), ly = std::min(y.levelA, y.levelB);
    return lx != ly ? lx < ly : x.key < y.key;
  });
}

// Inverse masses of a contact, with the lower body fixed when shock is on.
PhysicsSystem::Masses PhysicsSystem::MassesOf(float invA, float invB, uint32_t levelA, uint32_t levelB,
                                              bool shock) {
  Masses m{invA, invB, 0};
  // With inverse masses 1 below and 0.5 above, shock zeroes the lower one and effective is 1 / 0.5
  // = 2; at equal levels both sides keep their masses.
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
    // vn is taken before the iterations apply impulses, so the bounce follows the impact speed;
    // contacts closing slower than kBounceSpeed get none and can come to rest.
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
      // The running total is clamped, not the change, so a later iteration can take back an
      // excess: from 3, a change of -5 gives a total of 0 and a dn of -3.
      const float impulse = std::max(c.normalImpulse + (c.targetSpeed - vn) * m.effective, 0.f);
      const float dn = impulse - c.normalImpulse;
      c.normalImpulse = impulse;
      // The mass test also guards still_, which velocityA may point to and which other contacts
      // share.
      if (m.a > 0) va -= c.normal * (dn * m.a);
      if (m.b > 0) vb += c.normal * (dn * m.b);

      const Vector3 rel = vb - va;
      const Vector3 slide = rel - c.normal * glm::dot(rel, c.normal);
      // Friction follows the normal impulse just updated: the total tangent impulse is aimed at
      // stopping the slide and then cut to limit, so a contact without pressure has no grip.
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
      // Slot shapes are from before the move, so the pending delta_ is added; an iteration thus
      // sees the corrections made by earlier contacts.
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
      // Overlap up to kSlop is left, so resting bodies stay in contact. An overlap of kSlop + 0.02
      // is corrected by 0.02 in the last pass, by a kBaumgarte share of that in earlier ones, and
      // by no more than kMaxCorrection.
      const float correction = std::min((-sep - kSlop) * (shock ? 1.f : kBaumgarte), kMaxCorrection);
      const float k = correction * m.effective;
      // The shift is shared by inverse mass: 1 and 3 give effective 0.25, so a takes a quarter and
      // b three quarters.
      if (m.a > 0) c.bodyA->delta_ -= n * (k * m.a);
      if (m.b > 0) c.bodyB->delta_ += n * (k * m.b);
    }
  }
}

void PhysicsSystem::UpdateSleep() {
  const uint32_t n = static_cast<uint32_t>(movers_.size());
  islands_.resize(n);
  const uint32_t sleepSteps = GlobalSettings().sleepSteps;
  islandRest_.assign(n, UINT32_MAX);
  for (uint32_t k = 0; k < n; ++k) islands_[k] = k;
  auto root = [&](uint32_t k) {
    while (islands_[k] != k) k = islands_[k] = islands_[islands_[k]];
    return k;
  };
  for (Rigidbody* b : movers_) {
    if (b->isKinematic_) continue;
    if (glm::length2(b->velocity_) < kSleepSpeed * kSleepSpeed) {
      if (b->restSteps_ < UINT32_MAX) ++b->restSteps_;
    } else {
      b->restSteps_ = 0;
    }
  }
  // Bodies pressing on each other sleep together or not at all.
  for (const Contact& c : contacts_) {
    if (!BodyAccess::Dynamic(c.bodyA) || !BodyAccess::Dynamic(c.bodyB)) continue;
    // A contact made in advance that ended without pressure and began apart does not tie the two
    // bodies together.
    if (c.normalImpulse <= 0 && c.separation >= kTouch) continue;
    const uint32_t ra = root(c.bodyA->moverIndex_), rb = root(c.bodyB->moverIndex_);
    if (ra != rb) islands_[ra] = rb;
  }
  for (uint32_t k = 0; k < n; ++k) {
    const Rigidbody* b = movers_[k];
    if (b->isKinematic_) continue;
    // An island is as rested as its most restless body: counts 40 and 3 with sleepSteps 30 give 3,
    // so both stay awake.
    uint32_t& rest = islandRest_[root(k)];
    rest = std::min(rest, b->restSteps_);
  }
  for (uint32_t k = 0; k < n; ++k) {
    Rigidbody* b = movers_[k];
    if (b->isKinematic_ || islandRest_[root(k)] < sleepSteps) continue;
    b->sleeping_ = true;
    // Cleared so that leftover creep below kSleepSpeed is not kept while the body sleeps.
    b->velocity_ = Vector3(0);
  }
}

}  // namespace engine
