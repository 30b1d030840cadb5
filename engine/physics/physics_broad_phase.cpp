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

namespace {
uint16_t TagOf(const GameObject* o) {
  uint64_t v = reinterpret_cast<uintptr_t>(o);
  v = (v ^ (v >> 29)) * 0x9E3779B97F4A7C15ull;
  return static_cast<uint16_t>(v >> 48);
}
}  // namespace

CellItem PhysicsSystem::ItemOf(uint32_t i) const {
  const Slot& s = slots_[i];
  CellItem item;
  item.box = s.aabb;
  item.slot = i;
  item.tag = TagOf(s.object);
  item.layer = static_cast<unsigned>(s.layer) < 32 ? static_cast<uint8_t>(s.layer) : CellItem::kNoLayer;
  item.flags = static_cast<uint8_t>((s.trigger ? CellItem::kTrigger : 0) | (s.body ? CellItem::kBody : 0));
  return item;
}

void PhysicsSystem::GridPlace(uint32_t i, bool changed) {
  Slot& s = slots_[i];
  const physics_detail::CellRange r = solids_.RangeOf(s.fat);
  const bool big = r.area() > kMaxCells;
  if (s.inGrid) {
    const bool sameGrid = s.inTriggerGrid == s.trigger;
    if (sameGrid && big && s.oversized) return;
    if (sameGrid && !big && !s.oversized && r == s.range) {
      s.staleItems |= changed;
      return;
    }
    GridRemove(i);
  }
  s.range = r;
  s.oversized = big;
  s.inTriggerGrid = s.trigger;
  if (big)
    oversized_.push_back(i);
  else
    GridFor(s.trigger).Insert(ItemOf(i), r);
  s.listedBody = s.body != nullptr;
  s.staleItems = false;
  s.inGrid = true;
}

void PhysicsSystem::RefreshItems(uint32_t i) {
  Slot& s = slots_[i];
  if (!s.staleItems) return;
  s.staleItems = false;
  s.listedBody = s.body != nullptr;
  if (s.inGrid && !s.oversized) GridFor(s.inTriggerGrid).Update(ItemOf(i), s.range);
}

void PhysicsSystem::GridRemove(uint32_t i) {
  Slot& s = slots_[i];
  if (!s.inGrid) return;
  if (s.oversized)
    std::erase(oversized_, i);
  else
    GridFor(s.inTriggerGrid).Remove(i, s.range);
  s.inGrid = false;
  s.staleItems = false;
}

// --- Triggers --------------------------------------------------------------------------------------------

// What the item carries decides first; B's slot is read only for the exact test, or to tell apart two
// colliders whose tags or bodies might be the same.
inline void PhysicsSystem::TestTriggerItem(uint32_t a, const Slot& A, uint16_t tagA, const CellItem& item,
                                           const physics_detail::Settings& set) {
  if (!A.trigger && !item.trigger()) return;
  const uint32_t b = item.slot;
  if (A.body && item.body() && A.body == slots_[b].body) return;
  if (item.tag == tagA && A.object == slots_[b].object) return;
  if (!set.Meet(A.layer, item.layer)) return;
  ++stats_.candidatePairs;
  if (!A.aabb.Intersects(item.box)) return;
  ++stats_.narrowPhaseChecks;
  const Slot& B = slots_[b];
  if (Separate(A.shape, B.shape).distance >= 0) return;
  if (A.serial < B.serial)
    found_.push_back({Key(A.serial, B.serial), a, b});
  else
    found_.push_back({Key(A.serial, B.serial), b, a});
}

void PhysicsSystem::TestTriggerPair(uint32_t a, uint32_t b, const physics_detail::Settings& set) {
  const Slot& A = slots_[a];
  TestTriggerItem(a, A, TagOf(A.object), ItemOf(b), set);
}

void PhysicsSystem::FindTriggerPairs() {
  found_.clear();
  const auto& set = GlobalSettings();
  if (set.matrixRevision != matrixRevision_) {
    matrixRevision_ = set.matrixRevision;
    allDirty_ = true;
  }
  if (allDirty_) {
    for (const uint32_t i : dirty_) RefreshItems(i);
    for (const auto& cell : triggers_.cells()) {
      const auto& items = cell.items;
      const size_t n = items.size();
      if (n == 0) continue;
      const physics_detail::HashGrid::Cell* solid = solids_.Find(cell.x, cell.z);
      for (size_t i = 0; i < n; ++i) {
        const uint32_t a = items[i].slot;
        const Slot& A = slots_[a];
        const uint16_t tagA = TagOf(A.object);
        // Each pair once: in the first cell both cover.
        for (size_t j = i + 1; j < n; ++j)
          if (items[j].FirstShared(A.range, cell.x, cell.z)) TestTriggerItem(a, A, tagA, items[j], set);
        if (solid)
          for (const CellItem& b : solid->items)
            if (b.FirstShared(A.range, cell.x, cell.z)) TestTriggerItem(a, A, tagA, b, set);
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
  // The changed colliders are spread over the slots, and so are their cells: each cell is fetched well
  // ahead, and its items once the cell has come.
  if (nearCells_.size() < slots_.size()) nearCells_.resize(slots_.size());
  constexpr size_t kCellsAhead = 8, kItemsAhead = 4;
  const size_t n = dirty_.size();
  for (size_t k = 0; k < n; ++k) {
    for (int stage = 0; stage < 2; ++stage) {
      const size_t ahead = k + (stage == 0 ? kCellsAhead : kItemsAhead);
      if (ahead >= n) continue;
      const NearCells& near = nearCells_[dirty_[ahead]];
      for (int g = 0; g < 2; ++g) {
        const physics_detail::HashGrid& grid = g == 0 ? solids_ : triggers_;
        if (near.cellsMade[g] != grid.cells().size()) continue;
        for (uint32_t c = 0; c < near.count[g]; ++c) {
          const physics_detail::HashGrid::Cell& cell = grid.CellAt(near.cell[g][c]);
          if (stage == 0) {
            __builtin_prefetch(&cell);
          } else {
            const char* items = reinterpret_cast<const char*>(cell.items.data());
            __builtin_prefetch(items);
            if (cell.items.size() * sizeof(CellItem) > 64) __builtin_prefetch(items + 64);
          }
        }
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
  Slot& A = slots_[a];
  if (!A.participating || !A.inGrid) return;
  auto consider = [&](uint32_t b) {
    if (b == a || (b < a && IsDirty(b))) return;
    TestTriggerPair(a, b, set);
  };
  if (A.oversized) {
    for (uint32_t j = 0; j < slots_.size(); ++j)
      if (slots_[j].collider && slots_[j].inGrid) consider(j);
    return;
  }
  const physics_detail::CellRange r = A.range;
  const uint16_t tagA = TagOf(A.object);
  const bool stale = A.staleItems;
  const CellItem own = stale ? ItemOf(a) : CellItem{};
  auto visit = [&](physics_detail::HashGrid::Cell& cell) {
    for (CellItem& item : cell.items) {
      const uint32_t b = item.slot;
      if (b == a) {
        if (stale) item.Refresh(own);
        continue;
      }
      if (!item.FirstShared(r, cell.x, cell.z)) continue;
      if (!IsDirty(b)) {
        TestTriggerItem(a, A, tagA, item, set);
      } else if (b > a) {
        TestTriggerItem(a, A, tagA, ItemOf(b), set);  // its items may be behind
      }
    }
  };
  // A solid collider can only pair with triggers.
  if (r.area() <= NearCells::kMax) {
    const NearCells& near = CellsNear(a, r);
    for (int g = A.trigger ? 0 : 1; g < 2; ++g) {
      physics_detail::HashGrid& grid = g == 0 ? solids_ : triggers_;
      for (uint32_t k = 0; k < near.count[g]; ++k) visit(grid.CellAt(near.cell[g][k]));
    }
  } else {
    for (int g = A.trigger ? 0 : 1; g < 2; ++g) {
      physics_detail::HashGrid& grid = g == 0 ? solids_ : triggers_;
      for (int32_t x = r.x0; x <= r.x1; ++x)
        for (int32_t z = r.z0; z <= r.z1; ++z)
          if (const uint32_t k = grid.IndexOf(x, z); k != UINT32_MAX) visit(grid.CellAt(k));
    }
  }
  // The walk above went through every cell of a trigger's own; a solid one's are in the other grid.
  if (stale) {
    if (A.inTriggerGrid) {
      A.staleItems = false;
      A.listedBody = A.body != nullptr;
    } else {
      RefreshItems(a);
    }
  }
  for (size_t q = 0; q < oversized_.size(); ++q) consider(oversized_[q]);
}

}  // namespace engine
