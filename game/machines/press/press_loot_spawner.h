#pragma once
// Pays for every car the press's destroyer consumes: an effect, maybe a car part thrown out around the
// drop point, and money, either as a bundle (thrown out, or flying into one of the money stacks) or
// straight into the money counter.
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/render/particle_system.h"

namespace Assets::Core::Infrastructure::Services {
class MoneyService;
}
namespace Core::CollectableItems {
class ItemsCollection;
}
namespace Core::CollectableItems::Items {
class Item;
}
namespace Core::CollectableItems::Items::Factorys {
class IItemsFactory;
class IMoneyFactory;
}  // namespace Core::CollectableItems::Items::Factorys
namespace Core::CollectableItems::Items::ItemsBehaviours {
class ItemsDestroyer;
}

namespace IdleByTovrin::GameLogic {

class PressLootSpawner : public engine::Component {
 public:
  static constexpr float kDropRaise = 3.f;          // loot starts this far above the drop point
  static constexpr float kDetailScatter = 6.f;      // radius of the random spread of a car part
  static constexpr float kMoneyScatter = 5.f;       // radius of the random spread of a money bundle
  static constexpr float kGrowDuration = 0.5f;      // thrown loot grows from nothing in this time

  engine::Ref<Core::CollectableItems::Items::ItemsBehaviours::ItemsDestroyer> _itemsDestroyer;
  int _costPerItem = 100;
  engine::TransformRef _lootDropTarget;  // this object's own position when unset
  std::string _lootGlowFxTemplate;       // effect prefab attached to each thrown loot item; empty: none
  std::vector<engine::Ref<Core::CollectableItems::ItemsCollection>> _moneyStacks;
  float _detailChanse = 0.4f;
  int _maxLooseParts = 0;  // no part drops while this many loose loot items lie about; 0: no cap
  engine::Ref<engine::ParticleSystem> _fx;
  bool _enableMoneyLoot = false;
  bool _enableMoneyStacks = false;
  bool _enableDetailLoot = false;
  bool _enableMoneyFx = false;
  float _moneyBonusCoefficient = 1.f;

  bool EnableMoneyLoot() const { return _enableMoneyLoot; }
  void SetEnableMoneyLoot(bool v) { _enableMoneyLoot = v; }
  bool EnableMoneyStacks() const { return _enableMoneyStacks; }
  void SetEnableMoneyStacks(bool v) { _enableMoneyStacks = v; }
  bool EnableDetailLoot() const { return _enableDetailLoot; }
  void SetEnableDetailLoot(bool v) { _enableDetailLoot = v; }
  bool EnableMoneyFx() const { return _enableMoneyFx; }
  void SetEnableMoneyFx(bool v) { _enableMoneyFx = v; }
  float MoneyBonusCoefficient() const { return _moneyBonusCoefficient; }
  void SetMoneyBonusCoefficient(float v) { _moneyBonusCoefficient = v; }

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // A uniformly random point inside the unit ball.
  static engine::Vector3 InsideUnitSphere();

 private:
  void OnItemDestroyed();
  void DropLoot();
  engine::Vector3 DropPoint() const;
  // Lying loose for the player to pick up, growing from scale 0 to 1.
  void MakeLoot(Core::CollectableItems::Items::Item& item);

  Assets::Core::Infrastructure::Services::MoneyService* _moneyService = nullptr;
  Core::CollectableItems::Items::Factorys::IItemsFactory* _itemsFactory = nullptr;
  Core::CollectableItems::Items::Factorys::IMoneyFactory* _moneyFactory = nullptr;
  engine::ScopedConnection _destroyed;
};

}  // namespace IdleByTovrin::GameLogic
