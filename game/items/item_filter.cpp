#include "game/items/item_filter.h"

#include <typeindex>

#include "game/items/item.h"

namespace Core::CollectableItems::Items::Filters {

// A template whose object was destroyed no longer names a class. A requirement on it cannot be met,
// so the filter refuses rather than quietly letting everything through; an exclusion of it excludes
// nothing.

bool ItemFilter::IsPass(const Item& item) const {
  return IsContainingPropsPass(item) && IsComparePropsPass(item) && IsExcludingPropsPass(item);
}

bool ItemFilter::IsContainingPropsPass(const Item& item) const {
  for (const auto& ref : _containingProps) {
    const Properties::ItemProperty* p = ref.get();
    if (!p || !item.HasProperty(std::type_index(typeid(*p)))) return false;
  }
  return true;
}

bool ItemFilter::IsComparePropsPass(const Item& item) const {
  for (const auto& ref : _compareProps) {
    const Properties::ItemProperty* p = ref.get();
    if (!p) return false;
    const Properties::ItemProperty* q = item.GetProperty(std::type_index(typeid(*p)));
    if (!q || !p->Compare(*q)) return false;
  }
  return true;
}

bool ItemFilter::IsExcludingPropsPass(const Item& item) const {
  for (const auto& ref : _excludingProps) {
    const Properties::ItemProperty* p = ref.get();
    if (p && item.HasProperty(std::type_index(typeid(*p)))) return false;
  }
  return true;
}

}  // namespace Core::CollectableItems::Items::Filters
