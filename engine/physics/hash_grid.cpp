/*
 * Maps hashed (x, z) coordinates through an open-addressed table to indices into a growing array
 * of cells, each holding its own copies of the items that cover it. RangeOf turns bounds into a
 * cell range, and Insert, Update and Remove walk such a range cell by cell. The grid does not
 * remember where a slot was put, so Update and Remove need the range that was given to Insert.
 */
#include "engine/physics/hash_grid.h"

#include <algorithm>
#include <cmath>

namespace engine::physics_detail {

namespace {
uint32_t Hash(int32_t x, int32_t z) {
  uint32_t h = static_cast<uint32_t>(x) * 0x9E3779B1u ^ static_cast<uint32_t>(z) * 0x85EBCA77u;
  return h ^ (h >> 15);
}
}  // namespace

HashGrid::HashGrid() { Rehash(1024); }

void HashGrid::Reset(float cellSize) {
  cellSize_ = cellSize > 1e-3f ? cellSize : 1e-3f;
  inv_ = 1.f / cellSize_;
  for (Cell& c : cells_) c.items.clear();
  occupied_ = {};
}

int32_t HashGrid::CellOf(float v) const {
  // Floor, not truncation, keeps cells equally wide across zero: with the default edge of 4, v =
  // -1 gives -0.25 and so cell -1. The limits keep the cast defined and x1 - x0 + 1, at most
  // 2000000001, within int32_t.
  float c = std::floor(v * inv_);
  if (!(c > -1e9f)) return -1000000000;  // also catches NaN
  if (c > 1e9f) return 1000000000;
  return static_cast<int32_t>(c);
}

CellRange HashGrid::RangeOf(const Aabb& b) const {
  return {CellOf(b.min.x), CellOf(b.min.z), CellOf(b.max.x), CellOf(b.max.z)};
}

uint32_t HashGrid::Lookup(int32_t x, int32_t z) const {
  const uint32_t mask = static_cast<uint32_t>(table_.size() - 1);
  // The table size stays a power of two, so the mask wraps the probe; the loop ends because
  // FindOrAdd leaves at least half the entries empty.
  for (uint32_t i = Hash(x, z) & mask;; i = (i + 1) & mask) {
    uint32_t e = table_[i];
    if (!e) return UINT32_MAX;
    const Cell& c = cells_[e - 1];
    if (c.x == x && c.z == z) return e - 1;
  }
}

uint32_t HashGrid::FindOrAdd(int32_t x, int32_t z) {
  uint32_t found = Lookup(x, z);
  if (found != UINT32_MAX) return found;
  // Growing comes before the push, or Rehash would enter the new cell and the code below would
  // enter it again. With 1024 entries, the 513th cell gives 1026 and doubles the table.
  if ((cells_.size() + 1) * 2 > table_.size()) Rehash(table_.size() * 2);
  cells_.push_back(Cell{x, z, {}});
  const uint32_t index = static_cast<uint32_t>(cells_.size() - 1);
  const uint32_t mask = static_cast<uint32_t>(table_.size() - 1);
  uint32_t i = Hash(x, z) & mask;
  while (table_[i]) i = (i + 1) & mask;
  table_[i] = index + 1;
  return index;
}

void HashGrid::Rehash(size_t capacity) {
  table_.assign(capacity, 0);
  const uint32_t mask = static_cast<uint32_t>(capacity - 1);
  for (uint32_t k = 0; k < cells_.size(); ++k) {
    uint32_t i = Hash(cells_[k].x, cells_[k].z) & mask;
    while (table_[i]) i = (i + 1) & mask;
    table_[i] = k + 1;
  }
}

namespace {
CellItem At(CellItem item, const CellRange& r, int32_t x, int32_t z) {
  item.flags &= static_cast<uint8_t>(~(CellItem::kStartX | CellItem::kStartZ));
  if (x == r.x0) item.flags |= CellItem::kStartX;
  if (z == r.z0) item.flags |= CellItem::kStartZ;
  return item;
}
}  // namespace

void HashGrid::Insert(const CellItem& item, const CellRange& r) {
  if (r.empty()) return;
  // The first range is copied, as merging with the default 0..-1 would stretch it to the origin.
  if (occupied_.empty()) {
    occupied_ = r;
  } else {
    occupied_.x0 = std::min(occupied_.x0, r.x0);
    occupied_.z0 = std::min(occupied_.z0, r.z0);
    occupied_.x1 = std::max(occupied_.x1, r.x1);
    occupied_.z1 = std::max(occupied_.z1, r.z1);
  }
  for (int32_t x = r.x0; x <= r.x1; ++x)
    for (int32_t z = r.z0; z <= r.z1; ++z) cells_[FindOrAdd(x, z)].items.push_back(At(item, r, x, z));
}

void HashGrid::Update(const CellItem& item, const CellRange& r) {
  if (r.empty()) return;
  for (int32_t x = r.x0; x <= r.x1; ++x)
    for (int32_t z = r.z0; z <= r.z1; ++z) {
      const uint32_t k = Lookup(x, z);
      if (k == UINT32_MAX) continue;
      for (CellItem& it : cells_[k].items)
        if (it.slot == item.slot) {
          it.Refresh(item);
          break;
        }
    }
}

void HashGrid::Remove(uint32_t slot, const CellRange& r) {
  if (r.empty()) return;
  for (int32_t x = r.x0; x <= r.x1; ++x)
    for (int32_t z = r.z0; z <= r.z1; ++z) {
      uint32_t k = Lookup(x, z);
      if (k == UINT32_MAX) continue;
      auto& items = cells_[k].items;
      auto it = std::find_if(items.begin(), items.end(), [slot](const CellItem& e) { return e.slot == slot; });
      // The last item fills the gap, so order within a cell is not kept.
      if (it != items.end()) {
        *it = items.back();
        items.pop_back();
      }
    }
}

const HashGrid::Cell* HashGrid::Find(int32_t x, int32_t z) const {
  uint32_t k = Lookup(x, z);
  return k == UINT32_MAX ? nullptr : &cells_[k];
}

}  // namespace engine::physics_detail
