#include "game/machines/player_upgrade_panel.h"

#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/platform/haptics.h"
#include "engine/platform/publisher_sdk.h"
#include "engine/reactive/frame_streams.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "game/machines/player_stat_ui_control.h"
#include "game/persistence/money_service.h"
#include "game/persistence/saveable_variable.h"

namespace IdleByTovrin::GameLogic {

using Assets::Core::Infrastructure::Services::AllServices;
using Assets::Core::Infrastructure::Services::MoneyService;

namespace {
void SetShown(engine::Button* button, bool shown) {
  if (button) button->gameObject()->SetActive(shown);
}
}  // namespace

void PlayerUpgradePanel::Awake() {
  _moneyService = AllServices::Instance().Single<MoneyService>();
  if (MoneyService* money = _moneyService)
    _money = engine::ObserveEveryValueChanged([money] { return money->CountMoney.Value(); }).Subscribe([this](const int&) {
      RefreshButtons();
    });
  _rowClicks.reserve(_uiControls.size());
  for (const auto& ref : _uiControls)
    if (PlayerStatUiControl* row = ref.get())
      _rowClicks.push_back(row->OnButtonClickEvent.Connect([this](PlayerStatUiControl* clicked) { Select(clicked); }));
  if (engine::Button* b = _moneyOpenButton.get()) _moneyClick = b->onClick.Connect([this] { TryBuy(); });
  if (engine::Button* b = _moneyForAdsButton.get()) _adsClick = b->onClick.Connect([this] { AddMoneyForAds(); });
}

void PlayerUpgradePanel::Start() {
  // Rows under a body that was hidden at build time have not run their Awake yet; their levels must
  // be loaded before the first price is shown.
  for (const auto& ref : _uiControls)
    if (PlayerStatUiControl* row = ref.get())
      if (SaveableVariable* v = row->Variable()) v->Initialize();
  if (!_uiControls.empty()) Select(_uiControls.front().get());
}

void PlayerUpgradePanel::OnDestroy() {
  _money.Dispose();
  _rowClicks.clear();
  _selectedValueChanged.Reset();
  _moneyClick.Reset();
  _adsClick.Reset();
}

void PlayerUpgradePanel::Select(PlayerStatUiControl* control) {
  if (!control || _selectedControl == control) return;
  _selectedControl = control;
  for (const auto& ref : _uiControls)
    if (PlayerStatUiControl* row = ref.get()) row->SetUnselect();
  control->SetSelect();
  // A level raised by anything else (an award, another panel) must not leave a stale price on screen.
  _selectedValueChanged.Reset();
  if (SaveableVariable* v = control->Variable())
    _selectedValueChanged = v->ValueChangedEvent.Connect([this](int) { RefreshButtons(); });
  engine::Haptics::Medium();
  RefreshButtons();
}

void PlayerUpgradePanel::RefreshButtons() {
  const PlayerStatUiControl* row = _selectedControl.get();
  if (!row) return;
  const bool forSale = !row->IsMaxLevel() && row->HasCost();
  const int cost = row->Cost();
  const int money = _moneyService ? _moneyService->CountMoney.Value() : 0;

  engine::Button* buy = _moneyOpenButton.get();
  SetShown(buy, forSale);
  if (forSale) {
    if (engine::Text* text = _costTextField.get()) text->text = std::to_string(cost);
    if (buy) buy->interactable = money >= cost;
  }
  SetShown(_moneyForAdsButton.get(), forSale && money < cost);
}

void PlayerUpgradePanel::TryBuy() {
  engine::Log("TryBuy");
  PlayerStatUiControl* row = _selectedControl.get();
  if (!row || row->IsMaxLevel() || !row->HasCost()) return;  // nothing for sale: the button is hidden
  if (_moneyService && _moneyService->TryPopMoney(row->Cost())) {
    if (engine::AudioSource* audio = _moneyAudio.get()) audio->Play();
    row->Upgrade();
    engine::Log("UpgradeComplete");
  } else {
    engine::Log("NoMoney");
    engine::Haptics::Warning();
  }
}

void PlayerUpgradePanel::AddMoneyForAds() {
  engine::Log("AddMoneyADS");
  // The video may end after this panel is gone; the reward still belongs to the player, so the
  // callback holds nothing of the panel and finds the money service when it runs.
  engine::IPublisherSdk::Instance().ShowRewardedVideo([](bool watched) {
    if (!watched) {
      engine::Log("AddMoneyADS not watched");
      engine::Haptics::Failure();
      return;
    }
    if (MoneyService* money = AllServices::Instance().Single<MoneyService>())
      MoneyService::Add(money->CountMoney, AdsMoneyReward);
  });
}

}  // namespace IdleByTovrin::GameLogic
