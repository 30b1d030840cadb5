#pragma once
// What an item is, told by the property components on its object. Matching is by exact runtime class:
// a subclass is a different property, never a match for its base.
#include <cstdint>
#include <typeinfo>

#include "engine/core/object.h"

namespace Core::CollectableItems::Items::Properties {

class ItemProperty : public engine::Component {
 public:
  // Filters call this on their template with the item's property as the argument.
  virtual bool Compare(const ItemProperty& property) const { return CompareType(property); }
  bool CompareType(const ItemProperty& property) const { return typeid(*this) == typeid(property); }
};

enum class DetailType : int32_t {
  DETAIL = 0,  // a generic car part
  WHEEL = 1,
  SPOILER = 2,
};

class MoneyProperty : public ItemProperty {
 public:
  int Cost = 0;
  bool Compare(const ItemProperty& property) const override;
};

class RarityProperty : public ItemProperty {
 public:
  int _rarity = 0;
  int Rarity() const { return _rarity; }
  bool Compare(const ItemProperty& property) const override;
};

class ScrapCarProperty : public ItemProperty {
 public:
  int Cost = 0;
  bool Compare(const ItemProperty& property) const override;
};

class DetailTypeProperty : public ItemProperty {
 public:
  DetailType _type = DetailType::DETAIL;
  DetailType Type() const { return _type; }
  bool Compare(const ItemProperty& property) const override;
};

}  // namespace Core::CollectableItems::Items::Properties
