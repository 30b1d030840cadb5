#include "game/items/sinks/resources_collector.h"

#include <algorithm>
#include <limits>

#include <cmath>

#include "engine/core/log.h"
#include "game/infrastructure/services/all_services.h"
#include "game/items/item.h"
#include "game/items/item_property.h"
#include "game/items/items_collection.h"
#include "game/persistence/money_service.h"

namespace Core::CollectableItems::Items::ItemsBehaviours {

using Assets::Core::Infrastructure::Services::AllServices;
using Assets::Core::Infrastructure::Services::MoneyService;
using Properties::DetailType;
using Properties::DetailTypeProperty;
using Properties::MoneyProperty;

void ResourcesCollector::Awake() {
  _moneyService = AllServices::Instance().Single<MoneyService>();
  if (!_moneyService) engine::Log("ResourcesCollector \"" + gameObject()->name() + "\": no money service");
  if (ItemsCollection* collection = _itemsCollection.get())
    _addedConnection = collection->ItemAddedEvent.Connect([this](Item* item) { OnItemAdded(item); });
}

void ResourcesCollector::OnDestroy() { _addedConnection.Reset(); }

int ResourcesCollector::BonusMoney(float coefficient, int cost) {
  const double exact = static_cast<double>(coefficient) * cost;
  // A float coefficient like 1.1 is stored a hair above its decimal value; that hair is not money.
  const double money = std::ceil(exact - std::abs(exact) * 1e-6);
  // A product past the int range is not a number of coins; it stops at the range's ends.
  constexpr double kMax = std::numeric_limits<int>::max();
  return static_cast<int>(std::clamp(money, -kMax, kMax));
}

void ResourcesCollector::Play(const engine::Ref<engine::GameObject>& fx) {
  if (engine::GameObject* go = fx.get()) {
    go->SetActive(false);
    go->SetActive(true);
  }
}

void ResourcesCollector::OnItemAdded(Item* item) {
  if (!item) return;
  // Money wins over the detail type: an item carrying both counts as money only.
  if (const auto* money = item->GetProperty<MoneyProperty>()) {
    if (money->Cost != 0 && _moneyService) {
      auto& counter = _moneyService->CountMoney;
      Assets::Core::Infrastructure::Services::MoneyService::Add(
          counter, BonusMoney(_moneyBonusCoefficient, money->Cost));
    }
    Play(_moneyFx);
  } else if (const auto* detail = item->GetProperty<DetailTypeProperty>()) {
    if (_moneyService) {
      auto& counter = detail->Type() == DetailType::SPOILER ? _moneyService->CountSpoilers
                      : detail->Type() == DetailType::WHEEL ? _moneyService->CountWheels
                                                            : _moneyService->CountDetails;
      Assets::Core::Infrastructure::Services::MoneyService::Add(counter, 1);
    }
    Play(_detailFx);
  }
  if (ItemsCollection* collection = _itemsCollection.get()) collection->RemoveItem(item);
  item->Dispose();
}

}  // namespace Core::CollectableItems::Items::ItemsBehaviours
