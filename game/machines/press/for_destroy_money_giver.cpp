/*
 * Looks up the money service once in Awake, then subscribes to the destroyer in Start, so each
 * destroy event is answered through the pointer already held.
 */
#include "game/machines/press/for_destroy_money_giver.h"

#include "game/infrastructure/services/all_services.h"
#include "game/items/sinks/items_destroyer.h"
#include "game/persistence/money_service.h"

namespace IdleByTovrin::GameLogic {

using Assets::Core::Infrastructure::Services::AllServices;
using Assets::Core::Infrastructure::Services::MoneyService;

void ForDestroyMoneyGiver::Awake() { _moneyService = AllServices::Instance().Single<MoneyService>(); }

void ForDestroyMoneyGiver::Start() {
  if (auto* destroyer = _itemsDestroyer.get())
    _destroyed = destroyer->ItemDestroyEvent.Connect([this] { OnItemDestroyed(); });
}

void ForDestroyMoneyGiver::OnDestroy() { _destroyed.Reset(); }

void ForDestroyMoneyGiver::OnItemDestroyed() {
  // Without a money service the payment is skipped but the effect still plays. At the default of
  // 100, three destroyed items make three payments of 100.
  if (_moneyService) {
    auto& counter = _moneyService->CountMoney;
    Assets::Core::Infrastructure::Services::MoneyService::Add(counter, _costPerItem);
  }
  if (engine::ParticleSystem* fx = _fx.get()) fx->Play();
}

}  // namespace IdleByTovrin::GameLogic
