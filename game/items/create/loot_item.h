#pragma once
// A single loose item lying in the yard (a car, a scrap car, a bonus part), offering itself to take areas.
// Added at run time to the item's object; on its first Start it gives the object a heavy physics body
// and moves it to the "ItemGiver" layer. When a take area takes the item, it undoes both, drops its glow
// effect and removes itself; the item goes on into the taker's collection.
#include <string>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/physics/rigidbody.h"
#include "game/items/transfer/i_item_giver.h"

namespace Core::CollectableItems::Create {

class LootItem final : public engine::Component, public Items::Givers::IItemGiver {
 public:
  static constexpr const char* ItemGiverLayerName = "ItemGiver";
  static constexpr float kBodyMass = 600.f;

  engine::Event<> CollectedEvent;

  LootItem() { ++LiveCount(); }
  ~LootItem() override { --LiveCount(); }
  // Loose loot of every engine alive in the process; what caps the parts a long session leaves about.
  static int Loose() { return LiveCount(); }
  // True when `cap` (> 0) loose items already lie about.
  static bool AtCap(int cap) { return cap > 0 && Loose() >= cap; }

  float _takeCoolDownCoeff = 0.35f;  // loot is picked up about three times faster than from a pile

  void Start() override;

  float TakeCoolDownCoeff() const override { return _takeCoolDownCoeff; }
  Items::Item* GetItem(const Items::Filters::ItemFilter* filter) override;
  bool HasItem(const Items::Item* item) const override;
  // Gives the item up, whichever item is passed. Only the first call acts.
  void RemoveItem(Items::Item* item) override;

  // An instance of the effect prefab at the loot's pose, as its child; an empty path adds nothing.
  void AddFx(const std::string& fxTemplate);

  Items::Item* ItemOf() const { return _item.get(); }
  engine::Rigidbody* Body() const { return _itemRb.get(); }
  engine::GameObject* Fx() const { return _fx.get(); }
  bool IsCollected() const { return _collected; }
  int DefaultLayerId() const { return _defaultLayerId; }

 private:
  engine::Ref<Items::Item> _item;  // set on Start; empty once collected
  engine::Ref<engine::Rigidbody> _itemRb;
  bool _ownsBody = false;  // added by this loot, so taken away with it
  engine::Ref<engine::GameObject> _fx;
  int _defaultLayerId = 0;
  bool _started = false;
  bool _collected = false;
  static int& LiveCount() {
    static int count = 0;
    return count;
  }
};

}  // namespace Core::CollectableItems::Create
