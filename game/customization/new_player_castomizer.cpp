/*
 * The shop keeps two card indices, the previewed skin and the worn one. Previews go through
 * Select, which marks the card, recomputes the buttons and raises the change event; commits go
 * through RefreshSavedSkin, which makes the preview the worn skin and stores it. Money changes
 * only recompute the buttons, from the previewed option's lock state and the balance. Both video
 * rewards arrive later, through callbacks.
 */
#include "game/customization/new_player_castomizer.h"

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/platform/haptics.h"
#include "engine/platform/publisher_sdk.h"
#include "engine/reactive/frame_streams.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "game/customization/player_color_ui_control.h"
#include "game/persistence/money_service.h"
#include "game/persistence/save_load_service_by_tovrin.h"
#include "game/ui/popup.h"

namespace Assets::Core::UI {

using ::Core::CollectableItems::Items::Factorys::PlayerMaterialData;
using Assets::Core::Infrastructure::Services::AllServices;
using Assets::Core::Infrastructure::Services::MoneyService;
using Internal::Infrastructure::Services::SaveLoad::ISaveLoadServiceByTovrin;

namespace {
void SetShown(engine::Button* button, bool shown) {
  if (button) button->gameObject()->SetActive(shown);
}
}  // namespace

void NewPlayerCastomizer::Awake() {
  _moneyService = AllServices::Instance().Single<MoneyService>();
  _saveLoadService = AllServices::Instance().Single<ISaveLoadServiceByTovrin>();
  // Needs the save service from the line above, and comes before the subscriptions because their
  // handlers read both indices.
  _currentSkinId = _savedSkinId = LoadCurrentSkinId();
  if (MoneyService* money = _moneyService)
    _money = engine::ObserveEveryValueChanged([money] { return money->CountMoney.Value(); }).Subscribe([this](const int& value) {
      OnMoneyCountChanged(value);
    });
  for (const auto& ref : _uiControls)
    if (PlayerColorUiControl* card = ref.get())
      _links.push_back(card->OnButtonClickEvent.Connect([this](PlayerColorUiControl* c) { OnControlButtonClick(c); }));
  if (Internal::Utils::Popup* p = _popup.get())
    _links.push_back(p->OpenStatusChangedEvent.Connect([this](bool open) { OnPopupOpenStatusChanged(open); }));
  if (engine::Button* b = _saveButton.get()) _links.push_back(b->onClick.Connect([this] { OnSaveButtonClick(); }));
  if (engine::Button* b = _moneyOpenButton.get()) _links.push_back(b->onClick.Connect([this] { OnMoneyOpenButtonClick(); }));
  if (engine::Button* b = _adsOpenButton.get()) _links.push_back(b->onClick.Connect([this] { OnAdsOpenButtonClick(); }));
  if (engine::Button* b = _moneyForAdsButton.get()) _links.push_back(b->onClick.Connect([this] { OnMoneyForAdsButtonClick(); }));
}

// The subscriptions capture this component; ending them here keeps a later balance change or click
// from calling into a destroyed shop.
void NewPlayerCastomizer::OnDestroy() {
  _money.Dispose();
  _links.clear();
}

PlayerColorUiControl* NewPlayerCastomizer::ControlAt(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= _uiControls.size()) return nullptr;
  return _uiControls[static_cast<size_t>(index)].get();
}

// Cards are matched by object identity; a card that is not in the list gives -1, which makes
// Select ignore it.
int NewPlayerCastomizer::IndexOf(const PlayerColorUiControl* control) const {
  for (size_t i = 0; i < _uiControls.size(); ++i)
    if (_uiControls[i].get() == control) return static_cast<int>(i);
  return -1;
}

PlayerMaterialData* NewPlayerCastomizer::CurrentSkinData() const {
  PlayerColorUiControl* card = ControlAt(_currentSkinId);
  return card ? card->Data() : nullptr;
}

// Opening rereads the stored index, so previewing starts from the worn skin. Closing undoes an
// unsaved preview: with skin 2 worn and 5 previewed, card 2 is selected again, and the event
// raised by Select lets listeners put skin 2 back.
void NewPlayerCastomizer::OnPopupOpenStatusChanged(bool isOpen) {
  if (isOpen) {
    _currentSkinId = _savedSkinId = LoadCurrentSkinId();
    Select(ControlAt(_currentSkinId));
    return;
  }
  if (_currentSkinId == _savedSkinId) return;
  _currentSkinId = _savedSkinId;
  Select(ControlAt(_currentSkinId));
}

void NewPlayerCastomizer::OnControlButtonClick(PlayerColorUiControl* control) {
  // A click on the card already previewed stops here, with no second haptic pulse or event.
  if (!control || control == ControlAt(_currentSkinId)) return;
  Select(control);
}

void NewPlayerCastomizer::Select(PlayerColorUiControl* control) {
  const int index = IndexOf(control);
  if (index < 0) return;
  engine::Haptics::Medium();
  UnselectAllControls();
  // The index is set before the last two calls, because RefreshButtonsStatus and any listener that
  // asks for CurrentSkinData read it.
  _currentSkinId = index;
  control->SetSelect();
  RefreshButtonsStatus();
  CurrentColorDataChangedEvent.Raise();
}

void NewPlayerCastomizer::UnselectAllControls() {
  for (const auto& ref : _uiControls)
    if (PlayerColorUiControl* card = ref.get()) card->SetUnselect();
}

// For a locked skin that costs 500 and opens for money, a balance of 300 shows the buy button
// disabled and the money video button beside it; at 500 the buy button can be pressed and the
// video button is hidden.
void NewPlayerCastomizer::RefreshButtonsStatus() {
  PlayerMaterialData* s = CurrentSkinData();
  if (!s) return;
  // Without a money service the balance counts as 0, so a skin with a price above 0 shows as too
  // expensive.
  const int money = _moneyService ? _moneyService->CountMoney.Value() : 0;
  const bool opened = s->IsOpened();
  engine::Button* save = _saveButton.get();
  SetShown(save, opened);
  // Saving makes sense only while the preview differs from the worn skin: preview 3 over worn 1
  // enables the button, and the save, which makes them equal, disables it again.
  if (save) save->interactable = _currentSkinId != _savedSkinId;

  engine::Button* buy = _moneyOpenButton.get();
  const bool forMoney = !opened && s->CanMoneyOpen();
  SetShown(buy, forMoney);
  if (forMoney) {
    if (engine::Text* t = _costTextField.get()) t->text = std::to_string(s->Cost());
    if (buy) buy->interactable = money >= s->Cost();
  }
  const bool forVideo = !opened && s->CanAdsOpen();
  SetShown(_adsOpenButton.get(), forVideo);
  if (forVideo)
    if (engine::Text* t = _costTextField.get()) t->text = std::to_string(s->Cost());
  SetShown(_moneyForAdsButton.get(), forMoney && money < s->Cost());
}

// The order matters: SaveCurrentSkinId writes _savedSkinId, so the preview is copied into it
// first, and the buttons compare the two indices, so they are refreshed after that.
void NewPlayerCastomizer::RefreshSavedSkin() {
  _savedSkinId = _currentSkinId;
  SaveCurrentSkinId();
  RefreshButtonsStatus();
  engine::Haptics::Selection();
}

void NewPlayerCastomizer::OnMoneyOpenButtonClick() {
  engine::Log("TryBuy");
  PlayerMaterialData* s = CurrentSkinData();
  PlayerColorUiControl* card = ControlAt(_currentSkinId);
  // TryBuy stands last in the condition because it takes the money: with no option or no card
  // nothing is charged. The else branch therefore covers those cases as well as a short balance.
  if (s && card && TryBuy(s->Cost())) {
    card->SetLock(true);
    RefreshSavedSkin();
    if (engine::AudioSource* audio = _moneyAudio.get()) audio->Play();
  } else {
    engine::Log("NoMoney");
    engine::Haptics::Warning();
  }
}

void NewPlayerCastomizer::OnAdsOpenButtonClick() {
  engine::Log("OpenSkinADS");
  // The video ends later; it unlocks the card current then, if the shop is still there.
  engine::Ref<NewPlayerCastomizer> self(this);
  engine::IPublisherSdk::Instance().ShowRewardedVideo([self](bool watched) {
    if (!watched) {
      engine::Log("OpenSkinADS not watched");
      engine::Haptics::Failure();
      return;
    }
    NewPlayerCastomizer* shop = self.get();
    if (!shop) return;
    if (PlayerColorUiControl* card = shop->ControlAt(shop->_currentSkinId)) {
      card->SetLock(true);
      shop->RefreshSavedSkin();
    }
  });
}

void NewPlayerCastomizer::OnMoneyForAdsButtonClick() {
  engine::Log("AddMoneyADS");
  // The reward belongs to the player even if the shop is gone when the video ends.
  engine::IPublisherSdk::Instance().ShowRewardedVideo([](bool watched) {
    if (!watched) {
      engine::Log("AddMoneyADS not watched");
      engine::Haptics::Failure();
      return;
    }
    // The service is looked up when the video ends, so the callback holds nothing of the shop. If
    // the shop still exists, its balance observer from Awake refreshes the buttons.
    if (MoneyService* money = AllServices::Instance().Single<MoneyService>())
      money->CountMoney.SetValue(money->CountMoney.Value() + AdsMoneyReward);
  });
}

bool NewPlayerCastomizer::TryBuy(int price) { return _moneyService && _moneyService->TryPopMoney(price); }

void NewPlayerCastomizer::SaveCurrentSkinId() {
  if (_saveLoadService) _saveLoadService->SaveInt(SaveKey, _savedSkinId);
}

int NewPlayerCastomizer::LoadCurrentSkinId() {
  const int id = _saveLoadService ? _saveLoadService->LoadInt(SaveKey, 0) : 0;
  // ControlAt checks the range, so a negative index, one past the end or one whose slot holds no
  // card falls back to 0.
  return ControlAt(id) ? id : 0;
}

}  // namespace Assets::Core::UI
