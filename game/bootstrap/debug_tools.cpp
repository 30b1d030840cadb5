/*
 * Pays MoneyPerPress into the money counter when M goes down, using the service that Awake looked
 * up; while that pointer is null the key does nothing.
 */
#include "game/bootstrap/debug_tools.h"

#include "engine/input/input.h"
#include "game/persistence/money_service.h"

namespace Internal::Utils {

using Assets::Core::Infrastructure::Services::AllServices;
using Assets::Core::Infrastructure::Services::MoneyService;

void DebugTools::Awake() { _moneyService = AllServices::Instance().Single<MoneyService>(); }

void DebugTools::Update() {
  if (_moneyService && engine::Input::Instance().GetKeyDown(engine::Key::M))
    MoneyService::Add(_moneyService->CountMoney, MoneyPerPress);
}

}  // namespace Internal::Utils
