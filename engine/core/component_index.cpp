/*
 * Keeps one list per dynamic type, sorted by object and attach number, so additions and removals
 * find their place by binary search. Groups stay in place once made, even when emptied, because
 * cached queries refer to them by position.
 */
#include "engine/core/component_index.h"

#include <atomic>
#include <typeinfo>

namespace engine {

namespace index_detail {
size_t NextQueryIndex() {
  static std::atomic<size_t> next{0};
  return next.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace index_detail

void ComponentIndex::Add(Component* c, uint64_t objectSerial, uint64_t serial) {
  const std::type_info* type = &typeid(*c);
  auto [it, added] = groupOf_.try_emplace(type, static_cast<uint32_t>(groups_.size()));
  if (added) groups_.push_back({type, {}});
  std::vector<Entry>& entries = groups_[it->second].entries;
  const Entry e{objectSerial, serial, c};
  // Usually the newest object's component, so at the end; one added later to an older object goes in
  // its object's place.
  if (entries.empty() || entries.back() < e)
    entries.push_back(e);
  else
    entries.insert(std::upper_bound(entries.begin(), entries.end(), e), e);
  ++size_;
}

// The component must still have its full dynamic type here, since typeid chooses the group to
// search.
void ComponentIndex::Remove(const Component* c, uint64_t objectSerial, uint64_t serial) {
  auto it = groupOf_.find(&typeid(*c));
  if (it == groupOf_.end()) return;
  std::vector<Entry>& entries = groups_[it->second].entries;
  // Ordering ignores the component pointer, so null will do for the search.
  const Entry key{objectSerial, serial, nullptr};
  auto at = std::lower_bound(entries.begin(), entries.end(), key);
  if (at == entries.end() || at->component != c) return;
  entries.erase(at);
  --size_;
}

void ComponentIndex::Clear() {
  for (Group& g : groups_) g.entries.clear();
  size_ = 0;
}

}  // namespace engine
