#pragma once
// A horizontal row of option cards in a scrollable content rectangle: past three cards each new one
// widens the content by a step, so the row scrolls by drag once it is wider than the screen. The content
// is anchored at its right edge (pivot x = 1), so an anchored x equal to its width keeps its left edge put.
#include <vector>

#include "engine/core/object.h"
#include "engine/ui/ui.h"

namespace Assets::Core::UI {

class DetailItemUiControl;

class GroupViewer final : public engine::Component {
 public:
  static constexpr int CardsWithoutWidening = 3;

  engine::Ref<engine::RectTransform> _content;
  float _step = 212;  // width added per card past the third, and the distance between cards
  float _padding = 12;  // from the content's left edge to the first card

  const std::vector<engine::Ref<DetailItemUiControl>>& Items() const { return _items; }
  int Count() const { return _count; }

  void Add(DetailItemUiControl* card);

 private:
  int _count = 0;
  std::vector<engine::Ref<DetailItemUiControl>> _items;
};

}  // namespace Assets::Core::UI
