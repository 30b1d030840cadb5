#pragma once
// The pile of money laid out at every start; picking any of it up opens the first machine. The pile
// itself is not remembered: it is laid out again at the next start, and taking it again only repeats
// the opening.
#include <vector>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace Core::CollectableItems {
class ItemsCollection;
}
namespace Core::CollectableItems::Items {
class Item;
}

namespace IdleByTovrin::GameLogic {

class Machine;

class StartMoney : public engine::Component {
 public:
  static constexpr float DestroyDelay = 10.f;

  int _cost = 0;  // the value of the last bundle; the others keep their own
  engine::Ref<Machine> _firstMachine;
  engine::Ref<Core::CollectableItems::ItemsCollection> _moneyCollection;
  std::vector<engine::Ref<Core::CollectableItems::Items::Item>> _moneyItems;

  void Start() override;
  void OnDestroy() override;

 private:
  void OnItemRemoved();
  engine::Routine DestroyLater();

  engine::ScopedConnection _removed;
  engine::RoutineHandle _destroy;
};

}  // namespace IdleByTovrin::GameLogic
