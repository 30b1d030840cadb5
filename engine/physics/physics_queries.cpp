// Overlap and ray queries against the grids.
#include "engine/physics/physics_system.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>

#include "engine/physics/physics_world_internal.h"

namespace engine {

// The world's tuning and helpers (physics_world_internal.h).
using namespace physics_detail;

// --- Queries ---------------------------------------------------------------------------------------------

template <class F>
void PhysicsSystem::ForEachNear(const Aabb& box, F&& f) {
  // A slot whose stamp equals queryStamp_ was already reported by this query. On a wrap to 0, the
  // value a new slot starts with, the old stamps are cleared and counting restarts at 1.
  if (++queryStamp_ == 0) {
    for (Slot& s : slots_) s.stamp = 0;
    queryStamp_ = 1;
  }
  const physics_detail::CellRange r = solids_.RangeOf(box);
  // Past kMaxQueryCells the slot array is scanned instead of the cells, with no regard to the box,
  // so f has to test bounds itself, as OverlapSphere does.
  if (r.area() > kMaxQueryCells) {
    for (uint32_t i = 0; i < slots_.size(); ++i)
      if (slots_[i].collider && slots_[i].inGrid) f(i);
    return;
  }
  for (const physics_detail::HashGrid* grid : {&solids_, &triggers_})
    for (int32_t x = r.x0; x <= r.x1; ++x)
      for (int32_t z = r.z0; z <= r.z1; ++z)
        if (const auto* cell = grid->Find(x, z))
          for (const CellItem& item : cell->items)
            if (const uint32_t i = item.slot; slots_[i].stamp != queryStamp_) {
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
  // Cells yield slots in grid order; sorting by serial returns the colliders in creation order
  // wherever they lie.
  std::sort(out.begin(), out.end(), [&](const Collider* a, const Collider* b) {
    return slots_[a->slot_].serial < slots_[b->slot_].serial;
  });
  return !out.empty();
}

// Finds the nearest hit by shrinking best as candidates are met: the ground, then oversized
// colliders, then the cells under the ray. hit is written only together with any, so a false
// return leaves it as the caller passed it.
bool PhysicsSystem::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                            uint32_t layerMask, RaycastHit& hit, bool includeTriggers) {
  const float len = glm::length(direction);
  if (!Finite(origin) || !(len > 1e-8f) || !std::isfinite(len) || !(maxDistance >= 0)) return false;
  SyncAll(engine_->time().fixedDeltaTime);
  const Vector3 d = direction / len;
  float best = maxDistance;
  bool any = false;
  const auto& set = GlobalSettings();
  // Only a falling ray that starts above the plane can hit the ground. From y = 10 over ground at
  // 0 with d.y = -0.5, t is 10 / 0.5 = 20.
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
    // A collider can span several cells but is tested once. That suffices because best only
    // shrinks, so a second test could not turn a miss into a hit.
    if (s.stamp == queryStamp_) return;
    s.stamp = queryStamp_;
    if (!s.participating || !InMask(layerMask, s.layer) || (s.trigger && !includeTriggers)) return;
    float t;
    Vector3 n;
    // The strict t < best keeps the earlier find on a tie, while !any lets a hit at exactly
    // maxDistance through this test.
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
  // Cell k spans k * cs to (k + 1) * cs: with cs = 4, occupied cells -1 to 2 give bounds -4 to 12.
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
  // Rounding can put the entry point just over the border of the occupied area; the clamp keeps
  // the first cell inside.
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
    // The border is turned into a ray distance from origin, not from start, so that it compares
    // with best and t1. With cs = 4, x = 5 and d.x = 0.5: cell 1, border 8, tMax 6, tDelta 8.
    const float boundary = (cell[k] + (step[k] > 0 ? 1 : 0)) * cs;
    tMax[k] = (boundary - o2[k]) / d2[k];
    tDelta[k] = cs / std::fabs(d2[k]);
  }
  for (;;) {
    if (const auto* c = solids_.Find(cell[0], cell[1]))
      for (size_t q = 0; q < c->items.size(); ++q) consider(c->items[q].slot);
    if (includeTriggers)
      if (const auto* c = triggers_.Find(cell[0], cell[1]))
        for (size_t q = 0; q < c->items.size(); ++q) consider(c->items[q].slot);
    const int k = tMax[0] < tMax[1] ? 0 : 1;
    if (!(tMax[k] <= std::min(best, t1))) break;  // the next cell starts beyond the nearest hit
    cell[k] += step[k];
    if (cell[k] < lim0[k] || cell[k] > lim1[k]) break;
    tMax[k] += tDelta[k];
  }
  return any;
}

}  // namespace engine
