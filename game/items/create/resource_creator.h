#pragma once
// A resource spot: keeps its collection topped up with random car parts, one per cooldown. The spot's
// giver and viewer are separate components on the same collection.
#include "engine/core/object.h"

namespace Core::CollectableItems {
class ItemsCollection;
}
namespace Core::CollectableItems::Items::Factorys {
class IItemsFactory;
}

namespace Core::CollectableItems::Create {

class ResourceCreator final : public engine::Component {
 public:
  engine::Ref<ItemsCollection> _itemsCollection;
  float _createCoolDown = 0.f;  // seconds between two new parts, counted only while not full

  void Awake() override;
  void Start() override;
  void Update() override;

  float CreateTimer() const { return _createTimer; }

 private:
  // One part at the head of the collection, arrived at once. False when there is no room or nothing
  // could be created.
  bool CreateOne();

  Items::Factorys::IItemsFactory* _itemsFactory = nullptr;
  float _createTimer = 0.f;
};

}  // namespace Core::CollectableItems::Create
