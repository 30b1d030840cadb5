/*
 * Matches properties by exact class first and by stored value second.
 */
#include "game/items/item_property.h"

namespace Core::CollectableItems::Items::Properties {

// CompareType first: after it the argument is known to be exactly this class.
bool MoneyProperty::Compare(const ItemProperty& property) const {
  // A ScrapCarProperty with Cost 50 does not match a MoneyProperty with Cost 50, because the class
  // check fails before the costs are read.
  return CompareType(property) && static_cast<const MoneyProperty&>(property).Cost == Cost;
}

bool RarityProperty::Compare(const ItemProperty& property) const {
  return CompareType(property) && static_cast<const RarityProperty&>(property).Rarity() == Rarity();
}

bool ScrapCarProperty::Compare(const ItemProperty& property) const {
  return CompareType(property) && static_cast<const ScrapCarProperty&>(property).Cost == Cost;
}

bool DetailTypeProperty::Compare(const ItemProperty& property) const {
  // A WHEEL template matches only items whose type is WHEEL.
  return CompareType(property) && static_cast<const DetailTypeProperty&>(property).Type() == Type();
}

}  // namespace Core::CollectableItems::Items::Properties
