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

class HashGrid {
 public:
  struct Cell {
    int32_t x, z;
    std::vector<uint32_t> items;
  };

  HashGrid();
  // Drops every item (cells stay allocated) and changes the cell edge.
  void Reset(float cellSize);
  float cellSize() const { return cellSize_; }
  int32_t CellOf(float v) const;
  CellRange RangeOf(const Aabb& b) const;

  void Insert(uint32_t item, const CellRange& r);
  void Remove(uint32_t item, const CellRange& r);
  const Cell* Find(int32_t x, int32_t z) const;
  // A cell's index, or UINT32_MAX when there is none; an index stays the same cell for the grid's life.
  uint32_t IndexOf(int32_t x, int32_t z) const { return Lookup(x, z); }
  const Cell& CellAt(uint32_t index) const { return cells_[index]; }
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
