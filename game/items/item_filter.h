#pragma once
// Selects items by their properties. Each list entry is a property component on some template object
// in the scene, used for its exact class (and, in the compare list, its values).
#include <vector>

#include "engine/core/object.h"
#include "game/items/item_property.h"

namespace Core::CollectableItems::Items {
class Item;
}

namespace Core::CollectableItems::Items::Filters {

class ItemFilter : public engine::Component {
 public:
  std::vector<engine::Ref<Properties::ItemProperty>> _containingProps;  // classes the item must have
  std::vector<engine::Ref<Properties::ItemProperty>> _compareProps;     // must have and Compare equal
  std::vector<engine::Ref<Properties::ItemProperty>> _excludingProps;   // classes the item must not have

  // The three checks in this order, stopping at the first that fails; empty lists pass.
  bool IsPass(const Item& item) const;
  bool IsPass(const Item* item) const { return item && IsPass(*item); }
  bool IsContainingPropsPass(const Item& item) const;
  bool IsComparePropsPass(const Item& item) const;
  bool IsExcludingPropsPass(const Item& item) const;
};

}  // namespace Core::CollectableItems::Items::Filters
