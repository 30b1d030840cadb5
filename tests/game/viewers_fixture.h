#pragma once
// Viewer rigs for the viewer tests: a collection, a mover and a viewer on one object with its slots
// as children, built the way a scene builds them (fields set in a build scope, Start on the next
// frame).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/curve.h"
#include "engine/core/engine.h"
#include "game/items/movers/direction_lerp_item_mover.h"
#include "game/items/movers/item_mover.h"
#include "game/items/viewers/dynamic_stack_item_collection_viewer.h"
#include "game/items/viewers/fix_position_item_collection_viewer.h"
#include "game/items/viewers/force_point_item_collection_viewer.h"
#include "game/items/viewers/item_slot.h"
#include "game/items/viewers/one_point_item_collection_viewer.h"
#include "game/items/viewers/stack_item_collection_viewer.h"
#include "game/items/viewers/up_anchor.h"
#include "items_fixture.h"

namespace viewers_testing {

using namespace items_testing;
using Core::CollectableItems::Items::Movers::DirectionLerpItemMover;
using Core::CollectableItems::Items::Movers::ItemMover;
using Core::CollectableItems::Items::Viewers::DynamicStackItemCollectionViewer;
using Core::CollectableItems::Items::Viewers::FixPositionItemCollectionViewer;
using Core::CollectableItems::Items::Viewers::ForcePointItemCollectionViewer;
using Core::CollectableItems::Items::Viewers::ItemSlot;
using Core::CollectableItems::Items::Viewers::OnePointItemCollectionViewer;
using Core::CollectableItems::Items::Viewers::SlotItemCollectionViewer;
using Core::CollectableItems::Items::Viewers::StackItemCollectionViewer;
using Core::CollectableItems::Items::Viewers::UpAnchor;
using engine::Vector3;

inline ::testing::AssertionResult Near(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
  if (glm::length(a - b) <= eps) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                       << ", " << b.z << ")";
}

// Keeps every flight in the air until the test lands it: items stay registered, as during a real
// flight, and landing does what the base mover does at once.
class HoldingMover : public ItemMover {
 public:
  struct Flight {
    engine::Ref<Item> item;
    engine::TransformRef slot;
  };
  void Move(Item* item, engine::Transform* slot) override { flights.push_back({item, slot}); }
  void Land(size_t i) {
    if (Item* item = flights[i].item.get()) ItemMover::Move(item, flights[i].slot.get());
  }
  void LandAll() {
    for (size_t i = 0; i < flights.size(); ++i) Land(i);
  }
  std::vector<Flight> flights;
};

class ViewersWorld : public ItemsWorld {
 protected:
  struct Rig {
    engine::GameObject* root = nullptr;
    ItemsCollection* collection = nullptr;
    ItemMover* mover = nullptr;
    std::vector<ItemSlot*> slots;
  };

  // The viewer T on `root`, with its collection (size `size`), a mover M and `slotCount` slot
  // children at local zero. `setup` runs inside the build scope, after the fields are wired.
  template <class T, class M = ItemMover>
  T* MakeSlotViewer(Rig& rig, int size, int slotCount, const std::function<void(T*)>& setup = {},
                    const std::string& name = "Viewer") {
    world->BeginBuild();
    rig.root = world->CreateGameObject(name);
    rig.collection = rig.root->AddComponent<ItemsCollection>();
    rig.collection->_size = size;
    rig.mover = rig.root->AddComponent<M>();
    rig.mover->_itemsCollection = rig.collection;
    T* viewer = rig.root->AddComponent<T>();
    viewer->_itemsCollection = rig.collection;
    viewer->_itemMover = rig.mover;
    for (int i = 0; i < slotCount; ++i) {
      engine::GameObject* s = world->CreateGameObject("Slot" + std::to_string(i), &rig.root->transform());
      ItemSlot* slot = s->AddComponent<ItemSlot>();
      rig.slots.push_back(slot);
      viewer->_slots.push_back(slot);
    }
    if (setup) setup(viewer);
    world->EndBuild();
    return viewer;
  }

  Item* Sized(const std::string& name, float size) {
    Item* item = MakeMoney(name, 1);
    item->_size = size;
    return item;
  }

  // Index of the slot holding the item in the rig, -1 for none.
  static int SlotIndex(const Rig& rig, const Item* item) {
    for (size_t i = 0; i < rig.slots.size(); ++i)
      if (rig.slots[i]->Item == item) return static_cast<int>(i);
    return -1;
  }
  static float SlotHeight(const Rig& rig, const Item* item) {
    int i = SlotIndex(rig, item);
    return i < 0 ? -1.f : rig.slots[static_cast<size_t>(i)]->Transform().localPosition().y;
  }
  size_t LiveRoutines() { return world->routines().LiveCount(); }
};

}  // namespace viewers_testing
