#pragma once
// Broad phase: a uniform grid over the ground plane (x, z), hashed so the yard may be any size. Each
// collider sits in every cell its bounds cover; two colliders can only meet if they share a cell.
// Cells are never freed, so once the world has visited an area, moving through it allocates nothing.
#include <cstdint>
#include <vector>

#include "engine/physics/collider.h"

namespace engine::physics_detail {

struct CellRange {
  int32_t x0 = 0, z0 = 0, x1 = -1, z1 = -1;  // inclusive; empty when x1 < x0
  bool operator==(const CellRange&) const = default;
  bool empty() const { return x1 < x0 || z1 < z0; }
  int64_t area() const { return empty() ? 0 : int64_t(x1 - x0 + 1) * int64_t(z1 - z0 + 1); }
};

// One collider in one cell, carrying what a neighbour test asks first, so most neighbours are turned away
// from the cell's own array without their slot being read. The world rewrites an item whenever one of
// these changes.
struct CellItem {
  static constexpr uint8_t kTrigger = 1, kBody = 2, kStartX = 4, kStartZ = 8;
  static constexpr uint8_t kNoLayer = 255;  // a layer outside 0..31, which meets nothing
  Aabb box;           // tight bounds of the shape
  uint32_t slot = 0;  // the collider's slot in the world
  uint16_t tag = 0;   // hash of the collider's object: colliders of one object have equal tags
  uint8_t layer = kNoLayer;
  uint8_t flags = 0;  // kTrigger, kBody (rides a body); kStartX/kStartZ: the collider's first column/row
  bool trigger() const { return flags & kTrigger; }
  // Takes what `fresh` says of the collider, keeping this cell's start flags.
  void Refresh(const CellItem& fresh) {
    const uint8_t start = flags & (kStartX | kStartZ);
    *this = fresh;
    flags = static_cast<uint8_t>((fresh.flags & ~(kStartX | kStartZ)) | start);
  }
  bool body() const { return flags & kBody; }
  // Whether this cell is the first that this item and a collider over cells `r` both cover, for a cell
  // they share: each pair is met once.
  bool FirstShared(const CellRange& r, int32_t x, int32_t z) const;
};
static_assert(sizeof(CellItem) == 32);

// Both cover (x, z), so x is at least both first columns: it is the larger one exactly when it is either.
inline bool CellItem::FirstShared(const CellRange& r, int32_t x, int32_t z) const {
  return (x == r.x0 || (flags & kStartX)) && (z == r.z0 || (flags & kStartZ));
}

class HashGrid {
 public:
  struct Cell {
    int32_t x, z;
    std::vector<CellItem> items;
  };

  HashGrid();
  // Drops every item (cells stay allocated) and changes the cell edge.
  void Reset(float cellSize);
  float cellSize() const { return cellSize_; }
  int32_t CellOf(float v) const;
  CellRange RangeOf(const Aabb& b) const;

  // `item` goes into every cell of r, with the start flags of each; Update rewrites it in place.
  void Insert(const CellItem& item, const CellRange& r);
  void Update(const CellItem& item, const CellRange& r);
  void Remove(uint32_t slot, const CellRange& r);
  const Cell* Find(int32_t x, int32_t z) const;
  // A cell's index, or UINT32_MAX when there is none; an index stays the same cell for the grid's life.
  uint32_t IndexOf(int32_t x, int32_t z) const { return Lookup(x, z); }
  const Cell& CellAt(uint32_t index) const { return cells_[index]; }
  Cell& CellAt(uint32_t index) { return cells_[index]; }
  const std::vector<Cell>& cells() const { return cells_; }
  // Every cell that ever held an item lies inside this range.
  const CellRange& occupied() const { return occupied_; }

 private:
  uint32_t Lookup(int32_t x, int32_t z) const;  // cell index or UINT32_MAX
  uint32_t FindOrAdd(int32_t x, int32_t z);
  void Rehash(size_t capacity);

  float cellSize_ = 4;
  float inv_ = 0.25f;
  std::vector<Cell> cells_;
  std::vector<uint32_t> table_;  // open addressing: cell index + 1, 0 = empty
  CellRange occupied_;
};

}  // namespace engine::physics_detail
