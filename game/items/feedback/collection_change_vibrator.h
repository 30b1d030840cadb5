#pragma once
// One medium haptic pulse whenever the number of items of a collection changes: on registration (the
// item is picked, not landed), on arrival and on removal alike.
#include "engine/core/event.h"
#include "engine/core/object.h"

namespace Core::CollectableItems {
class ItemsCollection;
}

namespace Core::CollectableItems::Items::UI {

class CollectionChangeVibrator : public engine::Component {
 public:
  engine::Ref<ItemsCollection> itemsCollection;

  void Start() override;
  void OnDestroy() override { _countChanged.Reset(); }

 private:
  engine::ScopedConnection _countChanged;
};

}  // namespace Core::CollectableItems::Items::UI
