#pragma once
// One press of the line. It pulls the last item its filter wants from the collection before it into its
// own slot collection (waiting while that one is still landing there); each item that arrives there is held for the work time and then handed on to the
// output collection, retrying every 0.1 s while that one is full.
//
// The stage works while any item in its slot is being pressed. An item that leaves the slot some other
// way (destroyed, taken by something else) ends its work there and then.
#include <vector>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace Core::CollectableItems {
class ItemsCollection;
}
namespace Core::CollectableItems::Items {
class Item;
namespace Filters {
class ItemFilter;
}
}  // namespace Core::CollectableItems::Items

namespace IdleByTovrin::GameLogic {

class ConveyorStage : public engine::Component {
 public:
  static constexpr float kBlockedRetry = 0.1f;  // seconds between two hand-on attempts into a full output

  // The new working flag, on a real change only.
  engine::Event<bool> WorkStatusChangedEvent;

  engine::Ref<Core::CollectableItems::ItemsCollection> _inCollection;
  engine::Ref<Core::CollectableItems::ItemsCollection> _outCollection;
  engine::Ref<Core::CollectableItems::Items::Filters::ItemFilter> _itemFilter;
  float _workTime = 1.f;

  ConveyorStage() { _works.reserve(4); }

  // Called once by the line: the collection this stage pulls from, and the subscriptions to it and to
  // the slot.
  void Construct(Core::CollectableItems::ItemsCollection* sourceCollection);

  bool IsWork() const { return _isWork; }
  void SetIsWork(bool isWork);
  Core::CollectableItems::ItemsCollection* OutCollection() const;
  Core::CollectableItems::ItemsCollection* SourceCollection() const;
  float WorkTime() const { return _workTime; }
  void SetWorkTime(float seconds) { _workTime = seconds; }
  // Items being pressed now.
  size_t PressingCount() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  using Item = Core::CollectableItems::Items::Item;
  struct Work {
    engine::Ref<Item> item;
    engine::RoutineHandle routine;
    bool pressing = true;  // false once the work time is over (handing on, or blocked)
  };

  void TakeItem();
  void OnItemArrived(Item* item);
  void OnItemLeft(Item* item);
  void StartWork(Item* item);
  Work* FindWork(const Item* item);
  void EndPressing(const Item* item);
  void RefreshIsWork();
  engine::Routine WorkOn(engine::Ref<Item> item);

  engine::Ref<Core::CollectableItems::ItemsCollection> _sourceCollection;
  bool _isWork = false;
  bool _constructed = false;
  std::vector<Work> _works;
  engine::ScopedConnection _sourceAdded;
  engine::ScopedConnection _slotAdded;
  engine::ScopedConnection _slotRemoved;
};

}  // namespace IdleByTovrin::GameLogic
