/*
 * Fills a collection at start and afterwards adds one part whenever a countdown runs out. Awake
 * must come first, since CreateOne gives up without the factory found there.
 */
#include "game/items/create/resource_creator.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "game/infrastructure/services/all_services.h"
#include "game/items/create/items_factory.h"
#include "game/items/item.h"
#include "game/items/items_collection.h"

namespace Core::CollectableItems::Create {

void ResourceCreator::Awake() {
  _itemsFactory =
      Assets::Core::Infrastructure::Services::AllServices::Instance().Single<Items::Factorys::IItemsFactory>();
  if (!_itemsFactory) engine::Log("ResourceCreator \"" + gameObject()->name() + "\": no items factory, no parts");
}

void ResourceCreator::Start() {
  ItemsCollection* collection = _itemsCollection.get();
  if (!collection) return;
  // A failed CreateOne has to end the loop, or a missing factory would keep it spinning on a
  // collection that never fills.
  while (!collection->IsFool() && CreateOne()) {
  }
  // The first part taken is replaced a full cooldown later, like every later one.
  _createTimer = _createCoolDown;
}

void ResourceCreator::Update() {
  ItemsCollection* collection = _itemsCollection.get();
  if (!collection) return;
  if (!collection->IsFool()) _createTimer -= engine::Time::deltaTime();
  // Strictly below zero: with a cooldown of 2 and steps of 0.5 the timer reads 0 after four steps
  // and fires on the fifth.
  if (_createTimer < 0.f) {
    CreateOne();
    // Restarted even when CreateOne failed, so a retry waits a full cooldown.
    _createTimer = _createCoolDown;
  }
}

bool ResourceCreator::CreateOne() {
  ItemsCollection* collection = _itemsCollection.get();
  // A size lowered below the count leaves the collection "not full" but without room.
  if (!collection || !_itemsFactory || collection->Count() >= collection->Size()) return false;
  Items::Item* item = _itemsFactory->CreateResourceItem(transform().position());
  if (!item) return false;
  if (!collection->TryRegisterItem(item, false)) {
    item->Dispose();
    return false;
  }
  collection->TryAddItem(item);
  return true;
}

}  // namespace Core::CollectableItems::Create
