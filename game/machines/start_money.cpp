/*
 * Hands a laid-out pile of money items to a collection and reacts when items leave it: each
 * removal opens the machine, and the first also starts the countdown that destroys this object.
 * Start prices the last item before registering the pile, and listens for removals only once the
 * pile is in place.
 */
#include "game/machines/start_money.h"

#include "engine/core/engine.h"
#include "game/items/item.h"
#include "game/items/item_property.h"
#include "game/items/items_collection.h"
#include "game/machines/machine.h"

namespace IdleByTovrin::GameLogic {

using Core::CollectableItems::ItemsCollection;
using Core::CollectableItems::Items::Item;
using Core::CollectableItems::Items::Properties::MoneyProperty;

void StartMoney::Start() {
  if (!_moneyItems.empty())
    if (Item* last = _moneyItems.back().get())
      if (auto* money = last->GetProperty<MoneyProperty>()) money->Cost = _cost;
  ItemsCollection* collection = _moneyCollection.get();
  if (!collection) return;
  for (const auto& ref : _moneyItems) {
    Item* item = ref.get();
    // An item the collection refuses to register is not added either.
    if (item && collection->TryRegisterItem(item, true)) collection->TryAddItem(item);
  }
  _removed = collection->ItemRemoveEvent.Connect([this](Item*) { OnItemRemoved(); });
}

void StartMoney::OnDestroy() { _removed.Reset(); }

void StartMoney::OnItemRemoved() {
  // Runs for each item taken, so the machine can be told to open more than once.
  if (Machine* m = _firstMachine.get()) m->OpenMachine();
  // The first pick-up sets the time; later ones do not postpone it.
  if (!_destroy.IsRunning()) _destroy = StartRoutine(DestroyLater());
}

engine::Routine StartMoney::DestroyLater() {
  co_await engine::WaitSeconds(DestroyDelay);
  gameObject()->engine()->Destroy(gameObject());
}

}  // namespace IdleByTovrin::GameLogic
