/*
 * Sells levels of a variable for money and keeps a price label and a button in step. A click runs
 * Upgrade, which takes the money and then raises the variable; the variable's change event
 * refreshes label and button, while a watch on the money counter refreshes the button alone.
 * Button state and purchase both get their price from TryNextCost, so they agree on what is for
 * sale.
 */
#include "game/machines/variable_upgrade_panel.h"

#include "engine/platform/haptics.h"
#include "engine/reactive/frame_streams.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "game/persistence/money_service.h"
#include "game/persistence/saveable_variable.h"
#include "game/util/abbrevation_utility.h"

namespace IdleByTovrin::GameLogic {

using Assets::Core::Infrastructure::Services::AllServices;
using Assets::Core::Infrastructure::Services::MoneyService;

void VariableUpgradePanel::Awake() {
  _moneyService = AllServices::Instance().Single<MoneyService>();
  if (MoneyService* money = _moneyService)
    _money = engine::ObserveEveryValueChanged([money] { return money->CountMoney.Value(); }).Subscribe([this](const int&) {
      RefreshButton();
    });
}

void VariableUpgradePanel::Start() {
  if (SaveableVariable* v = _variable.get())
    _valueChanged = v->ValueChangedEvent.Connect([this](int) {
      RefreshText();
      RefreshButton();
    });
  RefreshText();
  RefreshButton();
  if (engine::Button* b = _upgreadButton.get()) _click = b->onClick.Connect([this] { Upgrade(); });
}

void VariableUpgradePanel::OnDestroy() {
  _money.Dispose();
  _valueChanged.Reset();
  _click.Reset();
}

bool VariableUpgradePanel::TryNextCost(int& cost) const {
  const SaveableVariable* v = _variable.get();
  if (!v || v->Value() >= v->MaxValue()) return false;
  const int level = v->Value();
  // A table shorter than the maximum sells nothing past its end.
  if (level < 0 || level >= static_cast<int>(_costValues.size())) return false;
  // With prices {100, 250} and a maximum of 3, level 1 costs 250, while level 2 has no entry and
  // is not for sale.
  cost = _costValues[level];
  return true;
}

void VariableUpgradePanel::RefreshText() {
  engine::Text* text = _costText.get();
  if (!text) return;
  int cost = 0;
  const SaveableVariable* v = _variable.get();
  if (v && v->Value() >= v->MaxValue())
    text->text = MaxText;
  else if (TryNextCost(cost))
    text->text = Internal::Utils::AbbrevationUtility::AbbreviateNumber(static_cast<float>(cost));
}

void VariableUpgradePanel::RefreshButton() {
  engine::Button* button = _upgreadButton.get();
  if (!button) return;
  int cost = 0;
  // The order matters: cost holds a real price only after TryNextCost has succeeded.
  button->interactable = _moneyService && TryNextCost(cost) && _moneyService->CountMoney.Value() >= cost;
}

void VariableUpgradePanel::Upgrade() {
  SaveableVariable* v = _variable.get();
  int cost = 0;
  // TryPopMoney comes last because it takes the money: by then a variable and a next level are
  // known to exist.
  if (!v || !_moneyService || !TryNextCost(cost) || !_moneyService->TryPopMoney(cost)) return;
  v->SetValue(v->Value() + 1);
  engine::Haptics::Success();
}

}  // namespace IdleByTovrin::GameLogic
