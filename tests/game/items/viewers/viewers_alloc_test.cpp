// Steady play with every kind of viewer on screen touches no heap: slots are reused, glides come from
// the routine pool, the swaying stack, the anchor and the pile only write transforms and velocities.
#include <gtest/gtest.h>

#include <vector>

#include "engine/physics/physics.h"
#include "game/items/feedback/collection_change_vibrator.h"
#include "game/items/feedback/items_collection_monitor.h"
#include "support/allocation_counter.h"
#include "viewers_fixture.h"

namespace viewers_testing {
namespace {

using engine::AnimationCurve;

// Puts three viewers on screen at once and checks that running them costs no heap allocation. A
// plain stack, a swaying stack leaning toward a lagging anchor, and a physics pile are built and
// filled, with a vibrator listening to the plain stack's collection. A warm-up then runs the same
// two workloads that are measured afterwards: frames with a moving target, and removal and return
// of the top item. The warm-up has to come first, so that growth on first use is not counted.
class ViewerAllocationTest : public ViewersWorld {
 protected:
  void SetUp() override {
    ViewersWorld::SetUp();
    if (!test_support::AllocationCountingAvailable()) GTEST_SKIP() << "no allocation counting in this build";
  }
  void TearDown() override {
    ViewersWorld::TearDown();
  }
  // Items are registered in order, so back() of the result is the last one in, which the cycle
  // below treats as the top of the stack.
  std::vector<Item*> Fill(ItemsCollection* c, int n) {
    std::vector<Item*> out;
    for (int i = 0; i < n; ++i) {
      out.push_back(Sized("I", 0.5f));
      EXPECT_TRUE(c->TryRegisterItem(out.back(), true));
    }
    return out;
  }
};

TEST_F(ViewerAllocationTest, SteadyFramesAndReusedSlotsDoNotAllocate) {
  Rig stack, sway;
  MakeSlotViewer<StackItemCollectionViewer>(
      stack, 10, 10, [](StackItemCollectionViewer* v) { v->_refreshPositionsDuration = 0.1f; }, "Stack");
  auto* target = world->CreateGameObject("Carrier");
  world->BeginBuild();
  auto* anchor = world->CreateGameObject("Anchor")->AddComponent<UpAnchor>();
  anchor->_target = &target->transform();
  anchor->_inertia = 5.f;
  anchor->_maxSpeedSqrDeviation = 1.f;
  anchor->_maxSpeed = 4.f;
  world->EndBuild();
  MakeSlotViewer<DynamicStackItemCollectionViewer>(
      sway, 10, 10,
      [&](DynamicStackItemCollectionViewer* v) {
        v->_upAnchor = &anchor->transform();
        v->maxHigh = 3.f;
        v->_positionCurve = AnimationCurve::EaseInOut(0, 0, 1, 1);
      },
      "Sway");
  world->BeginBuild();
  auto* pileRoot = world->CreateGameObject("Pile");
  auto* pileItems = pileRoot->AddComponent<ItemsCollection>();
  pileItems->_size = 10;
  auto* point = world->CreateGameObject("Point", &pileRoot->transform())->AddComponent<ItemSlot>();
  auto* pile = pileRoot->AddComponent<ForcePointItemCollectionViewer>();
  pile->_itemsCollection = pileItems;
  pile->_slot = point;
  pile->_force = 2.f;
  auto* vibrator = pileRoot->AddComponent<Core::CollectableItems::Items::UI::CollectionChangeVibrator>();
  vibrator->itemsCollection = stack.collection;
  world->EndBuild();
  // The viewers need a frame to start before items arrive; the pile ignores items registered
  // earlier than that.
  Step();
  std::vector<Item*> stacked = Fill(stack.collection, 8);
  Fill(sway.collection, 8);
  std::vector<Item*> piled = Fill(pileItems, 5);
  // Spreads the bodies along x at 0, 3, 6, 9 and 12, away from the point, so the pile has real
  // pulling to do.
  for (size_t i = 0; i < piled.size(); ++i) piled[i]->Transform().SetPosition({static_cast<float>(i) * 3.f, 2, 4});

  auto cycle = [&] {
    // The top item is handed away and comes back: its slot is freed and taken again.
    Item* top = stacked.back();
    stack.collection->RemoveItem(top);
    Step();
    EXPECT_TRUE(stack.collection->TryRegisterItem(top, true));
    Step();
  };
  auto walk = [&](int frame) {
    // The target moves 0.05 a frame from 0 to 5.95, then jumps back to 0, so the anchor keeps
    // chasing.
    target->transform().SetPosition({static_cast<float>(frame % 120) * 0.05f, 0, 0});
    Step();
  };
  for (int i = 0; i < 120; ++i) walk(i);
  for (int i = 0; i < 5; ++i) cycle();

  test_support::StartCountingAllocations();
  for (int i = 0; i < 120; ++i) walk(i);
  const long frames = test_support::StopCountingAllocations();
  // Counted separately from the walking frames, so a failure tells which workload allocated.
  test_support::StartCountingAllocations();
  for (int i = 0; i < 20; ++i) cycle();
  const long cycles = test_support::StopCountingAllocations();

  EXPECT_EQ(frames, 0) << "steady frames";
  EXPECT_EQ(cycles, 0) << "slot reuse with re-stacks";
  EXPECT_EQ(pile->Bodies().size(), 5u);
  // Seven items of height 0.5 lie below slot 7, which puts it at 3.5. A stack that never formed
  // would also allocate nothing, and this rules that out.
  EXPECT_GT(stack.slots[7]->Transform().localPosition().y, 3.4f) << "the stack really was standing";
}

}  // namespace
}  // namespace viewers_testing
