#pragma once
// Every live component of an Engine, grouped by its dynamic type, so a search by type reads the few
// groups that can answer instead of casting every component of every object.
//
// Each entry carries its object's creation number and its own attach number: a search returns what a
// walk of the objects in creation order, each object's components in order, would return, so callers
// see the same order as before and the same order in every run.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"

namespace engine {

namespace index_detail {
size_t NextQueryIndex();
template <class T>
inline const size_t kQueryIndex = NextQueryIndex();
}  // namespace index_detail

class ComponentIndex {
 public:
  struct Entry {
    uint64_t object;  // the owner's creation number
    uint64_t serial;  // the component's attach number
    Component* component;
    bool operator<(const Entry& o) const { return object != o.object ? object < o.object : serial < o.serial; }
  };

  // Attached components are added at once; removed just before their memory goes.
  void Add(Component* c, uint64_t objectSerial, uint64_t serial);
  void Remove(const Component* c, uint64_t objectSerial, uint64_t serial);
  void Clear();
  size_t size() const { return size_; }

  // Calls f(entry) for every entry whose component is a T, in (object, attach) order, until f returns
  // false. f must not search, attach or free components: it reads the index's own storage.
  template <class T, class F>
  void Visit(F&& f) const {
    const std::vector<uint32_t>& groups = GroupsOf<T>();
    if (groups.size() == 1) {
      for (const Entry& e : groups_[groups[0]].entries)
        if (!f(e)) return;
      return;
    }
    if (groups.empty()) return;
    // Several dynamic types answer (a search by base class): merged by order key.
    scratch_.clear();
    for (uint32_t g : groups) scratch_.insert(scratch_.end(), groups_[g].entries.begin(), groups_[g].entries.end());
    std::sort(scratch_.begin(), scratch_.end());
    for (const Entry& e : scratch_)
      if (!f(e)) return;
  }

 private:
  struct Group {
    const std::type_info* type;
    std::vector<Entry> entries;  // sorted by order key
  };

  // Which groups hold components that are a T, worked out per group the first time the group is
  // non-empty when a T is searched for (a cast of any one member answers for all of them).
  template <class T>
  const std::vector<uint32_t>& GroupsOf() const {
    const size_t q = index_detail::kQueryIndex<T>;
    if (q >= queries_.size()) queries_.resize(q + 1);
    Query& query = queries_[q];
    if (query.checked < groups_.size()) {
      if (query.state.size() < groups_.size()) query.state.resize(groups_.size(), kUnknown);
      bool pending = false;
      for (size_t g = query.checked; g < groups_.size(); ++g) {
        if (query.state[g] != kUnknown) continue;
        const std::vector<Entry>& entries = groups_[g].entries;
        if (entries.empty()) {
          pending = true;
          continue;
        }
        const bool yes = TypeCast<T>(entries.front().component) != nullptr;
        query.state[g] = yes ? kYes : kNo;
        if (yes) query.groups.insert(std::upper_bound(query.groups.begin(), query.groups.end(), g), static_cast<uint32_t>(g));
        if (!pending) query.checked = g + 1;
      }
      if (!pending) query.checked = groups_.size();
    }
    return query.groups;
  }

  static constexpr int8_t kUnknown = -1, kNo = 0, kYes = 1;
  struct Query {
    std::vector<int8_t> state;     // per group
    std::vector<uint32_t> groups;  // those that answer, ascending
    size_t checked = 0;            // groups below this are decided
  };

  std::vector<Group> groups_;
  std::unordered_map<const std::type_info*, uint32_t> groupOf_;
  size_t size_ = 0;
  mutable std::vector<Query> queries_;
  mutable std::vector<Entry> scratch_;
};

}  // namespace engine
