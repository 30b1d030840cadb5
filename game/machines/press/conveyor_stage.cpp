#include "game/machines/press/conveyor_stage.h"

#include <algorithm>

#include "game/items/item.h"
#include "game/items/item_filter.h"
#include "game/items/items_collection.h"

namespace IdleByTovrin::GameLogic {

using Core::CollectableItems::ItemsCollection;

namespace {
// Alive and not on its way out at the end of this frame.
Core::CollectableItems::Items::Item* Alive(const engine::Ref<Core::CollectableItems::Items::Item>& ref) {
  auto* item = ref.get();
  return item && !item->isDestroying() ? item : nullptr;
}
}  // namespace

void ConveyorStage::Construct(ItemsCollection* sourceCollection) {
  _sourceCollection = sourceCollection;
  _sourceAdded.Reset();
  _slotAdded.Reset();
  _slotRemoved.Reset();
  if (sourceCollection) _sourceAdded = sourceCollection->ItemAddedEvent.Connect([this](Item*) { TakeItem(); });
  if (ItemsCollection* in = _inCollection.get()) {
    _slotAdded = in->ItemAddedEvent.Connect([this](Item* item) { OnItemArrived(item); });
    _slotRemoved = in->ItemRemoveEvent.Connect([this](Item* item) { OnItemLeft(item); });
  }
  _constructed = true;
}

ItemsCollection* ConveyorStage::OutCollection() const { return _outCollection.get(); }
ItemsCollection* ConveyorStage::SourceCollection() const { return _sourceCollection.get(); }

void ConveyorStage::SetIsWork(bool isWork) {
  if (isWork == _isWork) return;
  _isWork = isWork;
  WorkStatusChangedEvent.Raise(isWork);
}

size_t ConveyorStage::PressingCount() const {
  return static_cast<size_t>(std::count_if(_works.begin(), _works.end(), [](const Work& w) { return w.pressing; }));
}

void ConveyorStage::RefreshIsWork() { SetIsWork(PressingCount() > 0); }

void ConveyorStage::OnEnable() {
  if (!_constructed) return;
  // Deactivation stopped the routines: the items still in the slot start their work again.
  std::erase_if(_works, [](const Work& w) { return !w.routine.IsRunning(); });
  if (ItemsCollection* in = _inCollection.get())
    for (Item* item : in->GetEnumerator(false)) {
      // Only arrived items are worked on; those still flying in start when they land.
      const auto& flying = in->RegisteredItems();
      if (std::find(flying.begin(), flying.end(), item) == flying.end() && !FindWork(item)) StartWork(item);
    }
  TakeItem();
}

void ConveyorStage::OnDisable() {
  // Only a deactivation stops the routines; a stage that merely has its component disabled goes on.
  if (gameObject()->activeInHierarchy()) return;
  for (Work& w : _works) w.pressing = false;
  SetIsWork(false);
}

void ConveyorStage::OnDestroy() {
  _sourceAdded.Reset();
  _slotAdded.Reset();
  _slotRemoved.Reset();
}

void ConveyorStage::TakeItem() {
  ItemsCollection* source = _sourceCollection.get();
  ItemsCollection* in = _inCollection.get();
  if (!source || !in) return;
  // The item at the end of the source, the top of a pile: one still landing there is waited for (its
  // arrival calls again), since taking the one under it would pull a car out from beneath another.
  const Core::CollectableItems::Items::Filters::ItemFilter* filter = _itemFilter.get();
  const std::vector<Item*>& landing = source->RegisteredItems();
  Item* candidate = nullptr;
  for (Item* item : source->GetEnumerator(true)) {
    if (!item || item->isDestroying() || (filter && !filter->IsPass(*item))) continue;
    if (std::find(landing.begin(), landing.end(), item) != landing.end()) return;
    candidate = item;
    break;
  }
  if (!candidate || !in->CanRegister(candidate)) return;
  engine::Ref<Item> item(candidate);
  source->RemoveItem(candidate);
  // The removal's listeners run first and may have destroyed the item.
  if (Item* it = Alive(item)) in->TryRegisterItem(it, false);
}

void ConveyorStage::OnItemArrived(Item* item) {
  if (item && !FindWork(item)) StartWork(item);
}

void ConveyorStage::OnItemLeft(Item* item) {
  // Our own hand-on removes the item after its pressing ended; anything else cuts the work short.
  if (Work* w = FindWork(item); w && w->pressing) {
    w->routine.Stop();
    w->pressing = false;
    RefreshIsWork();
  }
  TakeItem();
}

ConveyorStage::Work* ConveyorStage::FindWork(const Item* item) {
  if (!item) return nullptr;
  for (Work& w : _works)
    if (w.item == item && (w.pressing || w.routine.IsRunning())) return &w;
  return nullptr;
}

void ConveyorStage::EndPressing(const Item* item) {
  if (Work* w = FindWork(item)) w->pressing = false;
  RefreshIsWork();
}

void ConveyorStage::StartWork(Item* item) {
  std::erase_if(_works, [](const Work& w) { return !w.pressing && !w.routine.IsRunning(); });
  // Listed before the routine's first step, which already counts as pressing.
  _works.push_back(Work{engine::Ref<Item>(item), {}, true});
  engine::RoutineHandle handle = StartRoutine(WorkOn(engine::Ref<Item>(item)));
  if (Work* w = FindWork(item)) w->routine = handle;
}

engine::Routine ConveyorStage::WorkOn(engine::Ref<Item> item) {
  RefreshIsWork();
  co_await engine::WaitSeconds(_workTime);
  EndPressing(item.get());
  bool leftSlot = false;
  for (;;) {
    Item* it = Alive(item);
    if (!it) co_return;
    ItemsCollection* in = leftSlot ? nullptr : _inCollection.get();
    // Taken out of the slot by something else meanwhile: nothing to hand on.
    if (!leftSlot && (!in || !in->Contains(it))) co_return;
    ItemsCollection* out = _outCollection.get();
    if (out && out->CanRegister(it)) {
      if (!leftSlot) {
        // Frees the slot first, so the stage takes its next item while this one travels on.
        in->RemoveItem(it);
        leftSlot = true;
        it = Alive(item);
        if (!it) co_return;
      }
      if (out->TryRegisterItem(it, false)) co_return;
    }
    co_await engine::WaitSeconds(kBlockedRetry);
  }
}

}  // namespace IdleByTovrin::GameLogic
