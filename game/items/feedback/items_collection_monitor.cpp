/*
 * Keeps a text label in step with a collection: both the size and the count event lead to Refresh,
 * which reads the current values from the collection instead of relying on event arguments.
 */
#include "game/items/feedback/items_collection_monitor.h"

#include "engine/ui/graphic.h"
#include "game/items/items_collection.h"
#include "game/util/abbrevation_utility.h"

namespace Core::CollectableItems::Items::UI {

void ItemsCollectionMonitor::Start() {
  if (ItemsCollection* c = itemsCollection.get()) {
    _sizeChanged = c->ChangeSizeEvent.Connect([this](int) { Refresh(); });
    _countChanged = c->ChangeItemsCountEvent.Connect([this] { Refresh(); });
  }
  // The events only report later changes, so what the collection already holds is written here.
  Refresh();
}

void ItemsCollectionMonitor::OnDestroy() {
  _sizeChanged.Reset();
  _countChanged.Reset();
}

void ItemsCollectionMonitor::Refresh() {
  const ItemsCollection* c = itemsCollection.get();
  if (!c) return;
  const int count = c->Count();
  const int size = c->Size();
  // AddItem raises the count event without linking a node, so a refresh can find nothing new.
  if (count == _itemsCount && size == _maxItemsCount) return;
  _itemsCount = count;
  _maxItemsCount = size;
  if (engine::Text* text = _monitorTextField.get()) {
    using Internal::Utils::AbbrevationUtility;
    text->text = AbbrevationUtility::AbbreviateNumber(static_cast<float>(count)) + "/" +
                 AbbrevationUtility::AbbreviateNumber(static_cast<float>(size));
  }
}

}  // namespace Core::CollectableItems::Items::UI
