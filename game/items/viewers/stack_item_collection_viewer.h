#pragma once
// A stack that re-stacks after every registration and removal: each item's slot glides, over
// _refreshPositionsDuration, to the height made of the sizes of the items below it, head at the bottom.
// A re-stack stops the glides still running and starts new ones from where the slots are now.
#include <vector>

#include "engine/core/routine.h"
#include "game/items/viewers/slot_item_collection_viewer.h"

namespace Core::CollectableItems::Items::Viewers {

class StackItemCollectionViewer : public SlotItemCollectionViewer {
 public:
  float _refreshPositionsDuration = 0.f;

  // Stops the glides, then starts one per shown item toward its height.
  void Restack();

  // Glides running now.
  size_t GlideCount() const;

 protected:
  void AfterStart() override;
  void AfterRegistered() override { Restack(); }
  void AfterRemoved() override { Restack(); }

 private:
  static engine::Routine MoveSlot(engine::TransformRef slot, float height, float duration);

  std::vector<engine::RoutineHandle> _glides;  // at most one per slot; capacity kept from Start on
};

}  // namespace Core::CollectableItems::Items::Viewers
