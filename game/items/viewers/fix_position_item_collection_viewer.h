#pragma once
// Fixed places, as at a machine's input or output: items fly into the first free slot and stay there;
// the slots never move.
#include "game/items/viewers/slot_item_collection_viewer.h"

namespace Core::CollectableItems::Items::Viewers {

class FixPositionItemCollectionViewer : public SlotItemCollectionViewer {};

}  // namespace Core::CollectableItems::Items::Viewers
