#pragma once
// Per-level tables set in the scene: one entry per level 0 .. the level variable's maximum.
#include <algorithm>
#include <vector>

namespace IdleByTovrin::GameLogic {

// The entry for `level`, clamped into the table so that a table shorter than the level range keeps
// its last value; nullptr for an empty table.
template <class T>
const T* EntryForLevel(const std::vector<T>& table, int level) {
  if (table.empty()) return nullptr;
  const int last = static_cast<int>(table.size()) - 1;
  return &table[static_cast<size_t>(std::clamp(level, 0, last))];
}

}  // namespace IdleByTovrin::GameLogic
