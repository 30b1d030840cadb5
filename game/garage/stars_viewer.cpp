/*
 * Shows a rarity as filled and empty star images, switching back on those that an earlier null
 * rarity hid. With three images and a rarity of 2, images 0 and 1 are filled and image 2 is empty.
 */
#include "game/garage/stars_viewer.h"

#include "game/items/item_property.h"

namespace Assets::Core::UI {

void StarsViewer::SetStars(const ::Core::CollectableItems::Items::Properties::RarityProperty* rarity) {
  for (size_t i = 0; i < _images.size(); ++i) {
    engine::Image* image = _images[i].get();
    if (!image) continue;
    if (!rarity) {
      image->SetEnabled(false);
      continue;
    }
    if (!image->enabled()) image->SetEnabled(true);
    image->sprite = static_cast<int>(i) < rarity->Rarity() ? _sprites[1] : _sprites[0];
  }
}

}  // namespace Assets::Core::UI
