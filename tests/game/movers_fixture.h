#pragma once
// Movers, slots and registered items for the mover tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/curve.h"
#include "game/items/movers/ballistic_lerp_and_scale_item_mover.h"
#include "game/items/movers/ballistic_lerp_item_mover.h"
#include "game/items/movers/direction_lerp_item_mover.h"
#include "game/items/movers/item_mover.h"
#include "game/items/movers/scale_create_item_mover.h"
#include "items_fixture.h"

namespace movers_testing {

using namespace items_testing;
using Core::CollectableItems::Items::Movers::BallisticLerpAndScaleItemMover;
using Core::CollectableItems::Items::Movers::BallisticLerpItemMover;
using Core::CollectableItems::Items::Movers::DirectionLerpItemMover;
using Core::CollectableItems::Items::Movers::ItemMover;
using Core::CollectableItems::Items::Movers::ScaleCreateItemMover;
using engine::AnimationCurve;
using engine::Keyframe;
using engine::Quaternion;
using engine::Vector3;

// 0 at both ends, `peak` in the middle, flat at all three keys.
inline AnimationCurve Hump(float peak) { return AnimationCurve({{0, 0, 0, 0}, {0.5f, peak, 0, 0}, {1, 1, 0, 0}}); }
inline AnimationCurve Arc() { return AnimationCurve({{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 0, 0, 0}}); }

inline ::testing::AssertionResult Near(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
  if (glm::length(a - b) <= eps) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                       << ", " << b.z << ")";
}
inline ::testing::AssertionResult Near(const Quaternion& a, const Quaternion& b, float degrees = 0.05f) {
  const float angle = engine::Angle(a, b);
  if (angle <= degrees) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "rotations " << angle << " degrees apart";
}

class MoversWorld : public ItemsWorld {
 public:
  using ItemsWorld::MakeMoney;
  using ItemsWorld::Step;
  using ItemsWorld::world;

  void SetUp() override {
    ItemsWorld::SetUp();
    collection = MakeCollection("Stack", 10);
    // Moves made between frames read the last frame's delta time, as they would inside one.
    Step();
  }

  template <class T>
  T* MakeMover(const std::function<void(T*)>& setup = {}) {
    world->BeginBuild();
    T* m = world->CreateGameObject("Mover")->AddComponent<T>();
    m->_itemsCollection = collection;
    if (setup) setup(m);
    world->EndBuild();
    return m;
  }
  engine::Transform* MakeSlot(const Vector3& at, const Quaternion& rotation = engine::QuatIdentity(),
                              const std::string& name = "Slot") {
    engine::GameObject* go = world->CreateGameObject(name);
    go->transform().SetPositionAndRotation(at, rotation);
    return &go->transform();
  }
  // An item lying at `at`, registered with the stack and waiting for its mover.
  Item* Registered(const std::string& name, const Vector3& at = Vector3(0),
                   const Quaternion& rotation = engine::QuatIdentity()) {
    Item* item = MakeMoney(name, 1);
    item->Transform().SetPositionAndRotation(at, rotation);
    EXPECT_TRUE(collection->TryRegisterItem(item, true));
    return item;
  }
  // In the stack and no longer in flight.
  bool Arrived(Item* item) const {
    const auto& flying = collection->RegisteredItems();
    return collection->Contains(item) && std::find(flying.begin(), flying.end(), item) == flying.end();
  }
  bool InSlot(Item* item, engine::Transform* slot) const {
    engine::Transform& t = item->Transform();
    return t.parent() == slot && Near(t.localPosition(), Vector3(0), 1e-6f) &&
           Near(t.localRotation(), engine::QuatIdentity(), 1e-3f);
  }

  ItemsCollection* collection = nullptr;
};

// One mover of each kind with a given duration, for tables that hold for all of them.
struct MoverKind {
  const char* name;
  std::function<ItemMover*(MoversWorld&, float duration)> make;
  bool flies;  // moves the item through the world (not parented until it lands)
  Vector3 finalScale{1, 1, 1};
};

}  // namespace movers_testing
