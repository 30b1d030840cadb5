#pragma once
// An end point that pays: every item arriving in its collection becomes the player's resource (money
// by its value, a detail, wheel or spoiler by one), its effect plays, and the item is destroyed in the
// same frame.
#include "engine/core/event.h"
#include "engine/core/object.h"

namespace Core::CollectableItems {
class ItemsCollection;
}
namespace Core::CollectableItems::Items {
class Item;
}
namespace Assets::Core::Infrastructure::Services {
class MoneyService;
}

namespace Core::CollectableItems::Items::ItemsBehaviours {

class ResourcesCollector final : public engine::Component {
 public:
  engine::Ref<ItemsCollection> _itemsCollection;
  // Effects in the scene. Playing one restarts its object (off, then on), which starts an effect that
  // plays when enabled.
  engine::Ref<engine::GameObject> _moneyFx;
  engine::Ref<engine::GameObject> _detailFx;
  float _moneyBonusCoefficient = 1.f;

  float MoneyBonusCoefficient() const { return _moneyBonusCoefficient; }
  void SetMoneyBonusCoefficient(float coefficient) { _moneyBonusCoefficient = coefficient; }

  void Awake() override;
  void OnDestroy() override;

  // ceil(coefficient x cost), with float noise in the product ignored: 1.1 x 10 is 11, not 12.
  static int BonusMoney(float coefficient, int cost);

 private:
  void OnItemAdded(Item* item);
  static void Play(const engine::Ref<engine::GameObject>& fx);

  Assets::Core::Infrastructure::Services::MoneyService* _moneyService = nullptr;
  engine::ScopedConnection _addedConnection;
};

}  // namespace Core::CollectableItems::Items::ItemsBehaviours
