#pragma once
// The rarity stars of the car on the turntable: image i is filled while i is below the rarity.
#include <array>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/ui/ui.h"

namespace Core::CollectableItems::Items::Properties {
class RarityProperty;
}

namespace Assets::Core::UI {

class StarsViewer final : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Image>> _images;  // one per star slot
  std::array<std::string, 2> _sprites;              // 0 empty star, 1 filled star

  // nullptr hides every star.
  void SetStars(const ::Core::CollectableItems::Items::Properties::RarityProperty* rarity);
};

}  // namespace Assets::Core::UI
