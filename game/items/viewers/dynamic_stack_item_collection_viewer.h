#pragma once
// A stack that sways: every frame each shown item's slot is put at the height of the items below it,
// and pulled sideways from the viewer toward a lagging anchor (normally an UpAnchor) by
// _positionCurve(height / maxHigh), clamped to [0, 1]. Low items stay over the base, high ones lean,
// so the stack bends when its carrier moves. Slots keep their own rotation.
#include "engine/core/curve.h"
#include "game/items/viewers/slot_item_collection_viewer.h"

namespace Core::CollectableItems::Items::Viewers {

class DynamicStackItemCollectionViewer : public SlotItemCollectionViewer {
 public:
  engine::TransformRef _upAnchor;  // none: the stack stands straight
  float maxHigh = 1.f;            // 0 or less: any item above the bottom takes the curve's end value
  engine::AnimationCurve _positionCurve;

  void Update() override { PlaceSlots(); }
  void PlaceSlots();
};

}  // namespace Core::CollectableItems::Items::Viewers
