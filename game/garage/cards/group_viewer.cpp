#include "game/garage/cards/group_viewer.h"

#include "game/garage/cards/detail_item_ui_control.h"

namespace Assets::Core::UI {

void GroupViewer::Add(DetailItemUiControl* card) {
  if (!card) return;
  _items.emplace_back(card);
  engine::RectTransform* content = _content.get();
  if (content) card->transform().SetParent(&content->transform(), false);
  ++_count;
  // Cards stand side by side from the content's left edge, one step apart.
  if (engine::RectTransform* r = card->GetComponent<engine::RectTransform>())
    r->PlaceAt(engine::Anchors::MiddleLeft, r->sizeDelta, {_step * static_cast<float>(_count - 1) + _padding, 0});
  if (_count > CardsWithoutWidening && content) {
    content->sizeDelta.x += _step;
    content->anchoredPosition = {content->sizeDelta.x, 0};
  }
}

}  // namespace Assets::Core::UI
