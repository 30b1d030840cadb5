// The grids of solids and triggers, and the search for trigger pairs in them.
#include "engine/physics/physics_system.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>

#include "engine/physics/physics_world_internal.h"

namespace engine {

// The world's tuning and helpers (physics_world_internal.h).
using namespace physics_detail;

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
    allDirty_ = false;
    searchedAll_ = true;
    return;
  }
  // Pairs of two colliders that did not change stay as they are, without being looked at.
  searchedAll_ = false;
  // The changed colliders are spread over the slots: their cells' items are fetched a few ahead.
  if (nearCells_.size() < slots_.size()) nearCells_.resize(slots_.size());
  constexpr size_t kAhead = 4;
  for (size_t k = 0; k < dirty_.size(); ++k) {
    if (k + kAhead < dirty_.size()) {
      const NearCells& near = nearCells_[dirty_[k + kAhead]];
      for (int g = 0; g < 2; ++g) {
        const physics_detail::HashGrid& grid = g == 0 ? solids_ : triggers_;
        for (uint32_t c = 0; c < near.count[g] && near.cellsMade[g] == grid.cells().size(); ++c)
          __builtin_prefetch(grid.CellAt(near.cell[g][c]).items.data());
      }
    }
    PairAround(dirty_[k], set);
  }
}

const PhysicsSystem::NearCells& PhysicsSystem::CellsNear(uint32_t slot, const physics_detail::CellRange& r) {
  if (nearCells_.size() < slots_.size()) nearCells_.resize(slots_.size());
  NearCells& near = nearCells_[slot];
  const bool sameRange = near.range == r;
  near.range = r;
  for (int g = 0; g < 2; ++g) {
    const physics_detail::HashGrid& grid = g == 0 ? solids_ : triggers_;
    const uint32_t made = static_cast<uint32_t>(grid.cells().size());
    if (sameRange && near.cellsMade[g] == made) continue;
    near.cellsMade[g] = made;
    near.count[g] = 0;
    // Row by row, as the walk over the range goes, so neighbours are met in the same order.
    for (int32_t x = r.x0; x <= r.x1; ++x)
      for (int32_t z = r.z0; z <= r.z1; ++z)
        if (const uint32_t k = grid.IndexOf(x, z); k != UINT32_MAX) near.cell[g][near.count[g]++] = k;
  }
  return near;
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
  auto visit = [&](const physics_detail::HashGrid::Cell& cell) {
    const size_t n = cell.items.size();
    for (size_t i = 0; i < n; ++i) {
      if (i + 2 < n) __builtin_prefetch(&slots_[cell.items[i + 2]].range);
      const uint32_t b = cell.items[i];
      const Slot& B = slots_[b];
      if (std::max(r.x0, B.range.x0) != cell.x || std::max(r.z0, B.range.z0) != cell.z) continue;
      consider(b);
    }
  };
  // A solid collider can only pair with triggers.
  if (r.area() <= NearCells::kMax) {
    const NearCells& near = CellsNear(a, r);
    for (int g = A.trigger ? 0 : 1; g < 2; ++g) {
      const physics_detail::HashGrid& grid = g == 0 ? solids_ : triggers_;
      for (uint32_t k = 0; k < near.count[g]; ++k) visit(grid.CellAt(near.cell[g][k]));
    }
  } else {
    for (int g = A.trigger ? 0 : 1; g < 2; ++g) {
      const physics_detail::HashGrid& grid = g == 0 ? solids_ : triggers_;
      for (int32_t x = r.x0; x <= r.x1; ++x)
        for (int32_t z = r.z0; z <= r.z1; ++z)
          if (const physics_detail::HashGrid::Cell* cell = grid.Find(x, z)) visit(*cell);
    }
  }
  for (size_t q = 0; q < oversized_.size(); ++q) consider(oversized_[q]);
}

}  // namespace engine
