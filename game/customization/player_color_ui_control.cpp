/*
 * Keeps a shop card's look in step with its skin data. Initialize copies the flags, icon and price
 * once, and SetLock later writes the unlock flag to both the data and the copy. Clicks are passed
 * on through OnButtonClickEvent, so the decision to select or buy lies with the listener.
 */
#include "game/customization/player_color_ui_control.h"

#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"

namespace Assets::Core::UI {

void PlayerColorUiControl::Awake() {
  if (engine::Button* b = _button.get()) _click = b->onClick.Connect([this] { Click(); });
  Initialize();
}

void PlayerColorUiControl::Initialize() {
  if (_initialized) return;
  // Set before the work below, because SetLock calls Initialize again and would otherwise recurse
  // without end.
  _initialized = true;
  auto* data = _data.get();
  // Without data the card keeps its defaults, locked and not for video, and later calls do not try
  // again.
  if (!data) return;
  _isOpened = data->IsOpened();
  _canAdsOpen = data->CanAdsOpen();
  if (engine::Image* icon = _iconImage.get()) {
    icon->sprite = data->Icon().sprite;
    icon->color = data->Color();
  }
  if (engine::Text* price = _priceText.get()) price->text = std::to_string(data->Cost());
  SetLock(_isOpened);
}

void PlayerColorUiControl::SetSelect() {
  Initialize();
  if (!_isOpened) return;
  if (engine::Image* bg = _bgImage.get()) bg->sprite = _spriteSelect;
}

void PlayerColorUiControl::SetUnselect() {
  Initialize();
  if (!_isOpened) return;
  if (engine::Image* bg = _bgImage.get()) bg->sprite = _spriteUnselect;
}

void PlayerColorUiControl::SetLock(bool isOpened) {
  Initialize();
  if (auto* data = _data.get()) data->SetIsOpened(isOpened);
  _isOpened = isOpened;
  RefreshView();
}

void PlayerColorUiControl::RefreshView() {
  if (engine::GameObject* lock = _lockForm.get()) lock->SetActive(!_isOpened);
  RefreshInfoPanels();
}

void PlayerColorUiControl::RefreshInfoPanels() {
  if (!_viewInfoPanels) return;
  // One flag drives both panels in opposite ways, so a skin shows either its price or its video
  // offer.
  if (engine::GameObject* cost = _costPanel.get()) cost->SetActive(!_canAdsOpen);
  if (engine::GameObject* ads = _adsPanel.get()) ads->SetActive(_canAdsOpen);
}

}  // namespace Assets::Core::UI
