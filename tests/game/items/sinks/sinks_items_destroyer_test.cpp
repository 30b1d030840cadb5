/*
 * Checks the component that destroys items once they have arrived in an ItemsCollection. Each test
 * puts items into the collection, steps the world frame by frame and compares the frames in which
 * ItemDestroyEvent fired with the expected ones. Weak engine::Ref handles show whether an item
 * still exists. The rule under test is a wait of one frame between arrival and destruction, so the
 * tests also act inside that wait: they remove or dispose of the item, or destroy the destroyer
 * itself.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "sinks_fixture.h"

namespace sinks_testing {
namespace {

class ItemsDestroyerTest : public SinksWorld {
 protected:
  void SetUp() override {
    SinksWorld::SetUp();
    world->BeginBuild();
    engine::GameObject* go = world->CreateGameObject("Press");
    collection = go->AddComponent<ItemsCollection>();
    collection->_size = 10;
    destroyer = go->AddComponent<ItemsDestroyer>();
    destroyer->_itemsCollection = collection;
    world->EndBuild();
    // The handler stores frame numbers, not just a count, so a test can check both when and how
    // often an item was announced.
    connection = destroyer->ItemDestroyEvent.Connect([this] { destroyedAt.push_back(world->time().frameCount); });
  }
  int64_t Now() const { return world->time().frameCount; }

  ItemsCollection* collection = nullptr;
  ItemsDestroyer* destroyer = nullptr;
  std::vector<int64_t> destroyedAt;
  engine::ScopedConnection connection;
};

// With arrivals in frame N, a and b go in N+1 and c, which arrives in N+1, goes in N+2. Each item
// therefore has its own wait, and a later arrival neither shortens nor extends an earlier one.
TEST_F(ItemsDestroyerTest, EachArrivalIsDestroyedAndAnnouncedOnceOneFrameLater) {
  Step();
  engine::Ref<Item> a(Make(kScrapCar)), b(Make(kScrapCar)), c(Make(kScrapCar));
  Arrive(collection, a.get());
  Arrive(collection, b.get());
  const int64_t first = Now();
  Step();
  Arrive(collection, c.get());  // between frames, one frame after the others
  EXPECT_EQ(destroyedAt, (std::vector<int64_t>{first + 1, first + 1}));
  EXPECT_FALSE(a) << "its object is gone at the end of that frame";
  EXPECT_FALSE(b);
  EXPECT_TRUE(c);
  EXPECT_EQ(collection->Count(), 1);
  Step();
  EXPECT_EQ(destroyedAt, (std::vector<int64_t>{first + 1, first + 1, first + 2}));
  EXPECT_FALSE(c);
  EXPECT_TRUE(collection->IsEmpty());
  Step(10);
  EXPECT_EQ(destroyedAt.size(), 3u) << "exactly once each";
}

TEST_F(ItemsDestroyerTest, RegistrationAloneDestroysNothing) {
  engine::Ref<Item> item(Make(kScrapCar));
  ASSERT_TRUE(collection->TryRegisterItem(item.get(), true));
  Step(5);
  EXPECT_TRUE(item) << "still flying in";
  EXPECT_TRUE(destroyedAt.empty());
  // Only TryAddItem marks the arrival and starts the wait, so a single step is now enough where
  // five were not before.
  ASSERT_TRUE(collection->TryAddItem(item.get()));
  Step();
  EXPECT_FALSE(item);
  EXPECT_EQ(destroyedAt.size(), 1u);
}

// Runs `step(n)` in the Update of its n-th frame (0 is the first), as game code acting mid-frame would.
struct Scripted final : engine::Component {
  std::function<void(int)> step;
  int frame = 0;
  void Update() override {
    // The callback is assigned after the component is built, so an empty one has to be tolerated.
    if (step) step(frame);
    ++frame;
  }
};

TEST_F(ItemsDestroyerTest, ItemsThatLeaveOrDieDuringTheWait) {
  enum Act { kRemove, kDispose, kDisposeAtOnce };
  struct Case {
    const char* what;
    Act act;
    bool announced;
  } cases[] = {
      {"removed from the collection: still destroyed", kRemove, true},
      {"destroyed by something else: nothing left to do", kDispose, false},
      {"destroyed in its arrival frame and freed before the wait ends", kDisposeAtOnce, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    destroyedAt.clear();
    engine::Ref<Item> item(Make(kScrapCar));
    world->BeginBuild();
    auto* script = world->CreateGameObject("Script")->AddComponent<Scripted>();
    world->EndBuild();
    // The lambda captures this round's locals by reference, so the script object must be destroyed
    // before the next round starts.
    script->step = [&](int frame) {
      if (frame == 0) {
        Arrive(collection, item.get());
        // The item is freed at the end of frame 0, so the Ref is already empty in frame 1 and that
        // branch is skipped.
        if (c.act == kDisposeAtOnce) item->Dispose();
      } else if (frame == 1 && item) {
        // The frame the wait ends in: Update runs before the routine step.
        if (c.act == kRemove) collection->RemoveItem(item.get());
        if (c.act == kDispose) item->Dispose();
      }
    };
    Step(3);
    EXPECT_FALSE(item);
    EXPECT_EQ(destroyedAt.size(), c.announced ? 1u : 0u);
    EXPECT_TRUE(collection->IsEmpty());
    world->Destroy(script->gameObject());
    Step();
  }
}

TEST_F(ItemsDestroyerTest, ADestroyerGoneBeforeTheWaitEndsLeavesItsItemsAlone) {
  engine::Ref<Item> item(Make(kScrapCar));
  world->BeginBuild();
  auto* script = world->CreateGameObject("Script")->AddComponent<Scripted>();
  world->EndBuild();
  script->step = [&](int frame) {
    if (frame != 0) return;
    Arrive(collection, item.get());
    world->Destroy(destroyer);  // freed at the end of this frame, before its wait is over
  };
  Step(3);
  EXPECT_TRUE(item) << "nobody destroys it any more";
  EXPECT_TRUE(destroyedAt.empty());
  EXPECT_TRUE(collection->Contains(item.get()));
  // And the collection keeps working without it.
  engine::Ref<Item> next(Make(kScrapCar));
  // This item stays for good, because nothing is left to react to its arrival.
  Arrive(collection, next.get());
  Step(2);
  EXPECT_TRUE(next);
}

}  // namespace
}  // namespace sinks_testing
