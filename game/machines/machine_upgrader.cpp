/*
 * Sells levels by tap. Update turns pointer presses and releases over the board into OnMouseDown
 * and OnMouseUp, and a short enough tap takes the money, raises the level and refreshes price and
 * state objects. Affordability is kept in _isActive, recomputed when the balance changes and after
 * a sale, while _isOn follows the machine and gates both mouse handlers. Both depend on TryCost,
 * which reads the price for the current level.
 */
#include "game/machines/machine_upgrader.h"

#include "engine/core/camera.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/platform/haptics.h"
#include "engine/reactive/frame_streams.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "game/machines/machine.h"
#include "game/machines/upgreadable.h"
#include "game/persistence/money_service.h"
#include "game/util/abbrevation_utility.h"

namespace IdleByTovrin::GameLogic {

using Assets::Core::Infrastructure::Services::AllServices;
using Assets::Core::Infrastructure::Services::MoneyService;

void MachineUpgrader::Awake() {
  _moneyService = AllServices::Instance().Single<MoneyService>();
  if (MoneyService* money = _moneyService)
    _money = engine::ObserveEveryValueChanged([money] { return money->CountMoney.Value(); }).Subscribe([this](const int&) {
      RefreshAffordability();
    });
}

void MachineUpgrader::Start() {
  RefreshAffordability();
  ShowCost();
  Machine* previous = _previousMachine.get();
  // A machine stored as created already reports so here, whichever Start runs first, since it
  // loads its flags in Awake. A later purchase arrives through the event. With no previous machine
  // the board stays off.
  SetIsOn(previous && previous->IsCreated());
  if (previous) _created = previous->CreateMachineEvent.Connect([this](Machine*) { SetIsOn(true); });
  // Already at the top when the scene starts: nothing left to sell.
  if (IUpgreadable* u = Upgreadable(); u && u->Level() >= u->MaxLevel()) gameObject()->SetActive(false);
}

void MachineUpgrader::OnDestroy() {
  _money.Dispose();
  _created.Reset();
}

IUpgreadable* MachineUpgrader::Upgreadable() const { return engine::TypeCast<IUpgreadable>(_upgreadableObject.get()); }

bool MachineUpgrader::TryCost(int& cost) const {
  const IUpgreadable* u = Upgreadable();
  if (!u) return false;
  const int level = u->Level();
  if (level < 0 || level >= static_cast<int>(_cost.size())) return false;
  // Indexed by the level being left: at level 2, _cost[2] is the price of reaching level 3. The
  // output is written only on success.
  cost = _cost[level];
  return true;
}

void MachineUpgrader::SetIsOn(bool on) {
  _isOn = on;
  if (engine::GameObject* body = _body.get()) body->SetActive(on);
}

void MachineUpgrader::RefreshAffordability() {
  int cost = 0;
  // No money service or no price counts as not affordable, so the inactive state object shows.
  _isActive = _moneyService && TryCost(cost) && _moneyService->CountMoney.Value() >= cost;
  if (engine::GameObject* go = _activeState.get()) go->SetActive(_isActive);
  if (engine::GameObject* go = _deactiveState.get()) go->SetActive(!_isActive);
}

void MachineUpgrader::ShowCost() {
  int cost = 0;
  engine::Text* text = _costTextField.get();
  if (text && TryCost(cost)) text->text = Internal::Utils::AbbrevationUtility::AbbreviateNumber(static_cast<float>(cost));
}

void MachineUpgrader::OnMouseDown() {
  if (!_isOn) return;
  _isClicked = true;
  // Unscaled time keeps the tap limit in real seconds even when the game is slowed or paused.
  _mouseDownTimeCode = engine::Time::unscaledTimeAsDouble();
}

void MachineUpgrader::OnMouseUp() {
  if (!_isOn || !_isClicked) return;
  // Cleared before the time check, so a press held too long is used up as well and cannot be
  // completed by a later release.
  _isClicked = false;
  if (engine::Time::unscaledTimeAsDouble() - _mouseDownTimeCode > MaxTapSeconds) return;
  IUpgreadable* u = Upgreadable();
  int cost = 0;
  // TryPopMoney stands last because it takes the money: nothing is paid unless there is something
  // to upgrade and a price for it.
  if (!u || !_isActive || !TryCost(cost) || !_moneyService || !_moneyService->TryPopMoney(cost)) {
    engine::Haptics::Failure();
    return;
  }
  engine::Haptics::Success();
  u->SetLevel(u->Level() + 1);
  if (u->Level() < u->MaxLevel()) {
    ShowCost();
    // The money counter may not have changed the affordability, but the price has.
    RefreshAffordability();
  } else {
    gameObject()->SetActive(false);
  }
}

void MachineUpgrader::Update() {
  const engine::Input& input = engine::Input::Instance();
  const bool down = input.GetPointerDown();
  const bool up = input.GetPointerUp();
  if (!down && !up) return;
  // A touch that went down on the interface belongs to it, release included.
  if (const engine::EventSystem* ui = engine::EventSystem::current(); ui && ui->PointerCapturedByUI()) return;
  // The press is handled before the release, so a tap that begins and ends within one frame still
  // counts.
  if (down && PointerHitsBoard()) OnMouseDown();
  if (up && _isClicked) {
    if (PointerHitsBoard())
      OnMouseUp();
    else
      _isClicked = false;  // released off the board: a cancelled tap
  }
}

bool MachineUpgrader::PointerHitsBoard() const {
  const engine::Camera* cam = engine::Camera::main();
  if (!cam) return false;
  engine::Vector3 origin, direction;
  cam->ScreenPointToRay(engine::Input::Instance().pointerPosition(), origin, direction);
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(origin, direction, engine::Physics::kInfinity, engine::Physics::kAllLayers, hit, true))
    return false;
  if (!hit.collider) return false;
  const engine::Transform& t = hit.collider->gameObject()->transform();
  // The collider may sit on the board itself or on an object below it in the hierarchy.
  return &t == &transform() || t.IsChildOf(&transform());
}

}  // namespace IdleByTovrin::GameLogic
