/*
 * Runs ResourceCreator, a component that keeps an ItemsCollection topped up with parts, through
 * simulated frames. MakeSpot puts a collection and its creator on one object, RegisterFactory
 * supplies the settings parts are made from, and Step advances the world. The results are read
 * from the pile's counts and events and from the log, since parts appear as a side effect of
 * frames passing.
 */
#include <gtest/gtest.h>

#include "create_fixture.h"
#include "game/items/create/resource_creator.h"

namespace create_testing {
namespace {

using Core::CollectableItems::Create::ResourceCreator;

class ResourceCreatorTest : public CreateWorld {
 protected:
  // Size, cooldown and the link to the collection are all written between BeginBuild and EndBuild,
  // so the creator is fully wired by the time the build closes.
  ResourceCreator* MakeSpot(int size, float coolDown, const engine::Vector3& at = {2, 0, 3}) {
    world->BeginBuild();
    engine::GameObject* go = world->CreateGameObject("Spot");
    go->transform().SetPosition(at);
    auto* collection = go->AddComponent<ItemsCollection>();
    collection->_size = size;
    auto* creator = go->AddComponent<ResourceCreator>();
    creator->_itemsCollection = collection;
    creator->_createCoolDown = coolDown;
    world->EndBuild();
    return creator;
  }
  static ItemsCollection* Pile(ResourceCreator* c) { return c->_itemsCollection.get(); }
  // Frames until the pile holds `count` again, at most `limit`.
  int FramesUntilCount(ItemsCollection* pile, int count, int limit = 600) {
    // Steps before it looks, so the smallest answer is 1 even if the pile already holds the
    // number; -1 means the limit ran out.
    for (int f = 1; f <= limit; ++f) {
      Step();
      if (pile->Count() == count) return f;
    }
    return -1;
  }
};

TEST_F(ResourceCreatorTest, FillsUpAtStartWithArrivedPartsAtTheSpot) {
  RegisterFactory(YardSettings());
  ResourceCreator* spot = MakeSpot(4, 1.f);
  Step();
  ItemsCollection* pile = Pile(spot);
  EXPECT_EQ(pile->Count(), 4);
  EXPECT_EQ(pile->ContainedCount(), 4) << "arrived at once, so they can be handed out";
  for (Item* item : pile->GetEnumerator(false)) {
    EXPECT_TRUE(item->HasProperty<DetailTypeProperty>()) << item->gameObject()->name();
    EXPECT_TRUE(engine::Approximately(item->Transform().position(), engine::Vector3(2, 0, 3)));
  }
}

TEST_F(ResourceCreatorTest, ATakenPartIsReplacedOneCooldownLaterAtTheHead) {
  RegisterFactory(YardSettings());
  ItemsCollection* pile = Pile(MakeSpot(4, 1.f));
  Step();
  Item* newest = nullptr;
  auto registered = pile->ItemRegisteredEvent.Connect([&](Item* i) { newest = i; });
  for (int round = 0; round < 3; ++round) {
    Item* taken = pile->GetItem(true);
    ASSERT_NE(taken, nullptr);
    // Taken out before Dispose, so the count falls to 3 at once instead of when the object is
    // destroyed.
    pile->RemoveItem(taken);
    taken->Dispose();
    // Cleared each round, so the check below proves that a new registration happened in this
    // round.
    newest = nullptr;
    EXPECT_NEAR(FramesUntilCount(pile, 4), 60, 1) << "round " << round << ": one second at 60 frames a second";
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(pile->GetItem(false), newest) << "registered at the head";
    EXPECT_EQ(pile->ContainedCount(), 4);
  }
}

TEST_F(ResourceCreatorTest, TheCooldownPausesWhileThePileIsFull) {
  RegisterFactory(YardSettings());
  ResourceCreator* spot = MakeSpot(4, 1.f);
  ItemsCollection* pile = Pile(spot);
  Step();
  pile->RemoveItem(pile->GetItem(true));
  // Half of the one-second cooldown at 60 frames a second, which leaves about 30 frames for the
  // last check.
  Step(30);
  ASSERT_EQ(pile->Count(), 3);
  // Something else fills the gap: the spot is full and its timer stands.
  Item* other = assets->Instantiate<Item>(kWheel, {0, 0, 0});
  ASSERT_TRUE(pile->TryRegisterItem(other, true));
  const float paused = spot->CreateTimer();
  Step(120);
  EXPECT_EQ(spot->CreateTimer(), paused);
  EXPECT_EQ(pile->Count(), 4);
  pile->RemoveItem(other);
  EXPECT_NEAR(FramesUntilCount(pile, 4), 30, 1) << "only the rest of the cooldown";
}

TEST_F(ResourceCreatorTest, NothingToCreateNeverHangsAndIsSaidOnce) {
  // Order matters: this spot is built before a factory is registered and the next one after it, so
  // the two have different reasons for creating nothing.
  ItemsCollection* withoutFactory = Pile(MakeSpot(3, 0.1f));
  RegisterFactory(Settings(0, {}, {}, {{kWheel, 0}}));
  ItemsCollection* withZeroWeights = Pile(MakeSpot(3, 0.1f));
  // About ten cooldowns of 0.1 seconds pass here, yet each message may appear once.
  Step(60);
  EXPECT_EQ(withoutFactory->Count(), 0);
  EXPECT_EQ(withZeroWeights->Count(), 0);
  EXPECT_EQ(CountLog("ResourceCreator \"Spot\": no items factory, no parts"), 1);
  EXPECT_EQ(CountLogStartingWith("ItemsFactory: no details to create"), 1);
}

TEST_F(ResourceCreatorTest, ASizeLoweredBelowTheCountCreatesOnlyOnceThereIsRoom) {
  RegisterFactory(YardSettings());
  ItemsCollection* pile = Pile(MakeSpot(4, 0.1f));
  Step();
  pile->SetSize(2);  // four items in a pile of two: not "full", yet no room
  ASSERT_FALSE(pile->IsFool());
  Step(60);
  EXPECT_EQ(pile->Count(), 4);
  // Three removals bring the count from 4 to 1, one below the size of 2, so a single part is
  // created and the pile stops at 2.
  for (int i = 0; i < 3; ++i) pile->RemoveItem(pile->GetItem(false));
  ASSERT_EQ(pile->Count(), 1);
  Step(60);
  EXPECT_EQ(pile->Count(), 2);
}

}  // namespace
}  // namespace create_testing
