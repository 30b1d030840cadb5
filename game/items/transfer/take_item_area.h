#pragma once
// A trigger zone with a taker behind it: lists the givers whose colliders are inside, picks an item its
// taker wants from the first giver that has one, counts a cooldown down while collecting, then moves the
// item from the giver to the taker. One item per cooldown; the cooldown restarts with every item.
#include <vector>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "game/items/item.h"
#include "game/items/transfer/i_item_giver.h"
#include "game/items/transfer/item_taker.h"
#include "game/items/transfer/trigger_observer.h"

namespace engine {
class Collider;
}

namespace Core::CollectableItems::Items::Takers {

class TakeItemArea : public engine::Component {
 public:
  engine::Event<> CollectingStatusChangedEvent;
  engine::Event<> ChangeGiverEvent;

  engine::Ref<Internal::Utils::TriggerObserver> _triggerObserver;
  engine::Ref<ItemTaker> _itemTaker;

  TakeItemArea() { _itemGivers.reserve(8); }

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  // The giver being taken from; nullptr when none (or when it has been destroyed since).
  Givers::IItemGiver* ItemGiver() const { return _currentGiver.get(); }
  // A different giver restarts the cooldown and raises ChangeGiverEvent; the same one does nothing.
  void SetItemGiver(Givers::IItemGiver* giver);
  bool IsCollecting() const { return _isCollecting; }
  void SetIsCollecting(bool collecting);
  // 1 - time left / full cooldown, in 0..1; 1 for a cooldown of zero.
  float TakeProgress() const;
  float TakeTimer() const { return _takeTimer; }
  float TakeCoolDown() const { return _takeCoolDown; }
  Item* DesiredItem() const { return _desiredItem.get(); }

  void RefreshCollDown();
  void AddGiver(Givers::IItemGiver* giver);
  void RemoveGiver(Givers::IItemGiver* giver);
  // Live givers in the zone, in order of entry.
  size_t GiverCount() const;
  bool ContainsGiver(Givers::IItemGiver* giver) const;

  // The trigger relay's events; public so a zone can also be driven without physics.
  void OnZoneEnter(engine::Collider* other);
  void OnZoneExit(engine::Collider* other);

 private:
  IItemTaker* Taker() const { return _itemTaker.get(); }
  bool IsListed(const Givers::GiverRef& giver) const;
  // A giver whose component died while listed yields nothing; its entry goes here.
  void DropExpiredGivers();
  void RefreshCurrentGiver(IItemTaker& taker);
  void CollectingStep(IItemTaker& taker);

  bool _isCollecting = false;
  float _takeCoolDown = 0.f;
  float _takeTimer = 0.f;
  // Entries whose giver component died are skipped, and dropped at the next choice of giver or addition.
  std::vector<Givers::GiverRef> _itemGivers;
  Givers::GiverRef _currentGiver;
  engine::Ref<Item> _desiredItem;
  engine::ScopedConnection _enterConnection;
  engine::ScopedConnection _exitConnection;
};

}  // namespace Core::CollectableItems::Items::Takers
