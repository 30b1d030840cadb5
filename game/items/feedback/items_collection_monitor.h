#pragma once
// A label with a collection's item count and size, "3/10", over a stack or a machine's input. It is
// rewritten only when one of the two differs from what it shows; the first refresh always writes,
// since nothing has been shown yet. Numbers go through the game's short-number format.
#include "engine/core/event.h"
#include "engine/core/object.h"

namespace engine {
class Text;
}
namespace Core::CollectableItems {
class ItemsCollection;
}

namespace Core::CollectableItems::Items::UI {

class ItemsCollectionMonitor : public engine::Component {
 public:
  engine::Ref<ItemsCollection> itemsCollection;
  engine::Ref<engine::Text> _monitorTextField;

  void Start() override;
  void OnDestroy() override;

  void Refresh();

  int ShownCount() const { return _itemsCount; }
  int ShownSize() const { return _maxItemsCount; }

 private:
  int _itemsCount = -1;
  int _maxItemsCount = -1;
  engine::ScopedConnection _sizeChanged;
  engine::ScopedConnection _countChanged;
};

}  // namespace Core::CollectableItems::Items::UI
