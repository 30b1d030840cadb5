/*
 * Fills the card in one of two forms and keeps its state current. Construct shows an option with
 * its price and lock, while ConstructUseForm shows either the cost of one use or a video panel. In
 * the cost form with a money service, Update polls the balance and hands changes to
 * RefreshInteractable, which sets the button and the text colour.
 */
#include "game/garage/cards/detail_item_ui_control.h"

#include "game/util/abbrevation_utility.h"

namespace Assets::Core::UI {

using ResTypes = Infrastructure::Services::ResType;

namespace {
void Show(const engine::Ref<engine::GameObject>& go, bool shown) {
  if (engine::GameObject* g = go.get()) g->SetActive(shown);
}
void ShowIcon(engine::Image* image, const ::Core::CollectableItems::Items::Factorys::OptionIcon& icon) {
  if (!image) return;
  image->sprite = icon.sprite;
  image->color = icon.color;
}
}  // namespace

void DetailItemUiControl::Construct(const ::Core::CollectableItems::Items::Factorys::OptionIcon& sprite, int price,
                                    bool isOpened, bool canAdsOpen) {
  _isOpened = isOpened;
  // SetOpenStatus below chooses between the price and the video panel by this flag, so it must be
  // stored first.
  _canAdsOpen = canAdsOpen;
  ShowIcon(_iconImage.get(), sprite);
  if (engine::Text* t = _priceText.get()) t->text = std::to_string(price);
  transform().SetLocalScale({1, 1, 1});
  SetOpenStatus(_isOpened);
}

void DetailItemUiControl::ConstructUseForm(const ::Core::CollectableItems::Items::Factorys::OptionIcon& itemIcon,
                                           const ::Core::CollectableItems::Items::Factorys::OptionIcon& resTypeIcon,
                                           ResTypes resType, int useCost, bool canAdsUse,
                                           Infrastructure::Services::MoneyService* moneyService) {
  transform().SetLocalScale({1, 1, 1});
  SetOpenStatus(true);
  _moneyService = moneyService;
  ShowIcon(_iconImage.get(), itemIcon);
  ShowIcon(_resTypeIcon.get(), resTypeIcon);
  _resType = resType;
  _useCost = useCost;
  if (engine::Text* t = _useCostText.get())
    t->text = useCost == 0 ? "---" : ::Internal::Utils::AbbrevationUtility::AbbreviateNumber(static_cast<float>(useCost));
  _canAdsUse = canAdsUse;
  // A use paid by video returns before the watch starts, so this call ties the button to no
  // balance.
  if (_canAdsUse) {
    Show(_useAdsPanel, true);
    return;
  }
  Show(_useCostPanel, true);
  if (!_moneyService) return;
  // Reading the balance now gives the card its correct state at once; Update reacts only to later
  // changes.
  _lastCount = _moneyService->Counter(_resType).Value();
  _watching = true;
  RefreshInteractable(_lastCount);
}

void DetailItemUiControl::Update() {
  if (!_watching || !_moneyService) return;
  const int count = _moneyService->Counter(_resType).Value();
  if (count == _lastCount) return;
  _lastCount = count;
  RefreshInteractable(count);
}

void DetailItemUiControl::SetOpenStatus(bool isOpened) {
  _isOpened = isOpened;
  Show(_lockForm, !_isOpened);
  Show(_costPanel, !_canAdsOpen);
  Show(_adsPanel, _canAdsOpen);
}

void DetailItemUiControl::SetSelect() {
  if (!_isOpened) return;
  if (engine::Image* bg = _bgImage.get()) bg->sprite = _spriteSelect;
}

void DetailItemUiControl::SetUnselect() {
  if (!_isOpened) return;
  if (engine::Image* bg = _bgImage.get()) bg->sprite = _spriteUnselect;
}

void DetailItemUiControl::SetColor(const engine::Vector4& color) {
  if (engine::Image* icon = _iconImage.get()) icon->color = color;
}

// The limit is inclusive: with a cost of 50, a count of 50 enables the button, while 49 disables
// it and turns the text red.
void DetailItemUiControl::RefreshInteractable(int count) {
  const bool affordable = count >= _useCost;
  if (engine::Button* b = _button.get()) b->interactable = affordable;
  if (engine::Text* t = _useCostText.get()) t->color = affordable ? AffordableColor : UnaffordableColor;
}

}  // namespace Assets::Core::UI
