/*
 * Runs a skin shop in which one click wears an open skin, or tries to unlock a closed one and then
 * wears it. Awake restores the stored index and connects the cards, whose clicks arrive in
 * OnControlButtonClick. The open, video and money paths all end in Select, which stores the index,
 * moves the highlight and tells listeners.
 */
#include "game/customization/player_castomizer.h"

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/platform/haptics.h"
#include "engine/platform/publisher_sdk.h"
#include "game/customization/player_color_ui_control.h"
#include "game/persistence/money_service.h"
#include "game/persistence/save_load_service_by_tovrin.h"

namespace Assets::Core::UI {

using Assets::Core::Infrastructure::Services::AllServices;
using Assets::Core::Infrastructure::Services::MoneyService;
using Internal::Infrastructure::Services::SaveLoad::ISaveLoadServiceByTovrin;

void PlayerCastomizer::Awake() {
  _saveLoadService = AllServices::Instance().Single<ISaveLoadServiceByTovrin>();
  _moneyService = AllServices::Instance().Single<MoneyService>();
  const int stored = _saveLoadService ? _saveLoadService->LoadInt(SaveKey, 0) : 0;
  // An index out of range, or one whose card is gone, falls back to 0: with 5 cards a stored 7
  // makes ControlAt return null.
  _currentSkinId = ControlAt(stored) ? stored : 0;
  if (PlayerColorUiControl* card = ControlAt(_currentSkinId)) card->SetSelect();
  for (const auto& ref : _uiControls)
    if (PlayerColorUiControl* card = ref.get())
      _links.push_back(card->OnButtonClickEvent.Connect([this](PlayerColorUiControl* c) { OnControlButtonClick(c); }));
}

PlayerColorUiControl* PlayerCastomizer::ControlAt(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= _uiControls.size()) return nullptr;
  return _uiControls[static_cast<size_t>(index)].get();
}

void PlayerCastomizer::Select(PlayerColorUiControl* control) {
  int index = -1;
  for (size_t i = 0; i < _uiControls.size(); ++i)
    if (_uiControls[i].get() == control) index = static_cast<int>(i);
  // A card that is not in _uiControls has no index to store, so the current choice stays.
  if (index < 0) return;
  for (const auto& ref : _uiControls)
    if (PlayerColorUiControl* card = ref.get()) card->SetUnselect();
  _currentSkinId = index;
  if (_saveLoadService) _saveLoadService->SaveInt(SaveKey, _currentSkinId);
  control->SetSelect();
  // Raised after _currentSkinId is set, so a listener that reads CurrentSkinId gets the new index.
  CurrentColorDataChangedEvent.Raise();
  engine::Haptics::Selection();
}

void PlayerCastomizer::OnControlButtonClick(PlayerColorUiControl* control) {
  engine::Log("Click");
  if (!control || control == ControlAt(_currentSkinId)) return;
  auto* data = control->Data();
  if (!data) return;
  if (data->IsOpened()) {
    engine::Log("Select");
    Select(control);
    return;
  }
  engine::Log("Close");
  if (data->CanAdsOpen()) {
    engine::Log("ADS");
    // The callback can run after the shop or the card is gone, so it holds Refs and tests both
    // before use.
    engine::Ref<PlayerCastomizer> self(this);
    engine::Ref<PlayerColorUiControl> card(control);
    engine::IPublisherSdk::Instance().ShowRewardedVideo([self, card](bool watched) {
      if (!watched) {
        engine::Log("NoAds");
        return;
      }
      PlayerCastomizer* shop = self.get();
      PlayerColorUiControl* c = card.get();
      if (!shop || !c) return;
      // Unlocking must come before Select, because SetSelect ignores a locked card.
      c->SetLock(true);
      shop->Select(c);
    });
    return;
  }
  // A skin with the video option returns above and is not sold for money here. The unlock depends
  // on the payment having succeeded.
  if (_moneyService && _moneyService->TryPopMoney(data->Cost())) {
    engine::Log("TryBuy");
    control->SetLock(true);
    Select(control);
    if (engine::AudioSource* audio = _moneyAudio.get()) audio->Play();
  } else {
    engine::Log("NoMoney");
    engine::Haptics::Warning();
  }
}

}  // namespace Assets::Core::UI
