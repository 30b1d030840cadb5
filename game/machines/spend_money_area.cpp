#include "game/machines/spend_money_area.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/prefs/preference_store.h"
#include "game/characters/player.h"
#include "game/items/create/money_factory.h"
#include "game/items/item.h"
#include "game/items/items_collection.h"
#include "game/machines/activatable_zone.h"
#include "game/machines/machine_activator.h"
#include "game/persistence/money_service.h"

namespace IdleByTovrin::GameLogic {

using Assets::Core::Infrastructure::Services::AllServices;
using Assets::Core::Infrastructure::Services::MoneyService;
using Core::CollectableItems::Items::Item;
using Core::CollectableItems::Items::Factorys::IMoneyFactory;

void SpendMoneyArea::Awake() {
  _moneyService = AllServices::Instance().Single<MoneyService>();
  _moneyFactory = AllServices::Instance().Single<IMoneyFactory>();
}

int SpendMoneyArea::StepFor(int cost, int currentSum, int money) {
  int step = static_cast<int>(std::ceil(static_cast<float>(cost) / 6.f));
  step = std::clamp(step, 0, std::max(0, money));
  return std::clamp(step, 0, std::max(0, cost - currentSum));
}

void SpendMoneyArea::Update() {
  if (_spendCollDownTimer > 0.f) _spendCollDownTimer -= engine::Time::deltaTime();
  if (_player) Work();
}

void SpendMoneyArea::Work() {
  MachineActivator* activator = _machineActivator.get();
  if (!activator || activator->IsTargetSumReached() || _spendCollDownTimer > 0.f) return;
  if (_startSpendTimer < _startSpendDelay) {
    _startSpendTimer += engine::Time::deltaTime();
    return;
  }
  if (!_moneyService) return;
  const int step = StepFor(activator->Cost(), activator->CurrentSum(), _moneyService->CountMoney.Value());
  if (step == 0 || !_moneyService->TryPopMoney(step)) return;
  Pay(step);
}

void SpendMoneyArea::Pay(int step) {
  if (_moneyFactory) {
    const engine::Vector3 at = _player->transform().position() + engine::Vector3(0, SpawnHeight, 0);
    if (Item* bundle = _moneyFactory->CreateMoneyItem(at, 0)) {
      Core::CollectableItems::ItemsCollection* collection = _moneyCollection.get();
      // A bundle with no place to fly to would lie in the yard for good.
      if (!collection || !collection->TryRegisterItem(bundle, true)) bundle->Dispose();
    }
  }
  _spendCollDownTimer = _spendMoneyCollDown;
  MachineActivator* activator = _machineActivator.get();
  const int add = std::clamp(step, 0, std::max(0, activator->Cost() - activator->CurrentSum()));
  if (activator->CurrentSum() + add != activator->Cost()) {
    _moneyService->HoldPaidIn(add);
    _heldSum += add;
    activator->SetCurrentSum(activator->CurrentSum() + add);
    return;
  }
  // The last payment: the machine's flags, the money spent and whatever the chain opens next are one
  // flush, so a crash keeps either the purchase with its payment or neither.
  engine::PreferenceStore::FlushBatch batch(engine::PreferenceStore::Current());
  _moneyService->ReleasePaidIn(_heldSum);
  _heldSum = 0;
  // May create the machine, and through the chain open the next one, inside this call.
  activator->SetCurrentSum(activator->CurrentSum() + add);
  engine::PreferenceStore::Current()->RequestFlush();
}

void SpendMoneyArea::OnDestroy() {
  if (_moneyService && _heldSum > 0) _moneyService->RefundPaidIn(_heldSum);
  _heldSum = 0;
}

void SpendMoneyArea::OnTriggerEnter(engine::Collider* other) {
  Player* player = other ? other->gameObject()->GetComponent<Player>() : nullptr;
  if (!player) return;
  _player = player;
  _playerObject = other->gameObject();
  if (ActivatableZone* zone = _zone.get()) zone->SetIsActive(true);
}

void SpendMoneyArea::OnTriggerExit(engine::Collider* other) {
  if (!other) return;
  // Also the remembered object: its Player may have gone on its own before its collider left.
  const bool isPlayer = other->gameObject()->GetComponent<Player>() ||
                        (_playerObject && _playerObject.get() == other->gameObject());
  if (!isPlayer) return;
  _player.Reset();
  _playerObject.Reset();
  _startSpendTimer = 0.f;
  if (ActivatableZone* zone = _zone.get()) zone->SetIsActive(false);
}

}  // namespace IdleByTovrin::GameLogic
