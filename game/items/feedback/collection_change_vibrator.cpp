/*
 * Ties the haptic pulse directly to the collection's count event; without a collection, Start
 * connects nothing.
 */
#include "game/items/feedback/collection_change_vibrator.h"

#include "engine/platform/haptics.h"
#include "game/items/items_collection.h"

namespace Core::CollectableItems::Items::UI {

void CollectionChangeVibrator::Start() {
  if (ItemsCollection* c = itemsCollection.get()) _countChanged = c->ChangeItemsCountEvent.Connect(&engine::Haptics::Medium);
}

}  // namespace Core::CollectableItems::Items::UI
