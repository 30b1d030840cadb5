// The take area: which giver it serves, how long each item costs, pausing when full, and staying sound
// when givers, items or the area itself go away.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/collider.h"
#include "transfer_fixture.h"

namespace transfer_testing {
namespace {

// Fixture for tests that drive an area directly through AddGiver and RemoveGiver. The two logs
// grow together, so frames[i] and names[i] describe the same item.
class TakeAreaTest : public TransferWorld {
 protected:
  // Writes down the frame and the name of every item registered with the area's collection.
  void Watch(const Area& a) {
    // Registration is the moment an item is taken. Listening to it keeps the tests independent of
    // any mover that would later complete the arrival.
    connections.push_back(a.collection->ItemRegisteredEvent.Connect([this](Item* i) {
      frames.push_back(world->time().frameCount);
      names.push_back(i->name());
    }));
  }
  int64_t Now() const { return world->time().frameCount; }

  std::vector<int64_t> frames;
  std::vector<std::string> names;
  // Many handlers capture locals of a test by reference, so tests that loop over cases clear this
  // list before those locals go out of scope.
  std::vector<engine::ScopedConnection> connections;
};

// The countdown runs in frames of 1/60 s and an item is taken in the first frame that reaches its
// end. 0.41 s is 24.6 frames, so it costs 25; a zero cooldown still costs one frame.
TEST_F(TakeAreaTest, EachItemCostsTheCoolDownTimesTheCoefficientRoundedUpToWholeFrames) {
  struct Case {
    const char* what;
    float coolDown, coeff;
    int framesPerItem;
  };
  const Case cases[] = {
      {"0.5 s x 0.35 = 0.175 s = 10.5 frames", 0.5f, 0.35f, 11},
      {"0.41 s = 24.6 frames", 0.41f, 1.f, 25},
      {"0.2 s x 0.35 = 0.07 s = 4.2 frames", 0.2f, 0.35f, 5},
      {"no cooldown: one item per frame", 0.f, 1.f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    frames.clear();
    log.Clear();
    ItemGiver* giver = MakeGiver("G", 4, c.coeff);
    Area a = MakeArea(c.coolDown);
    Watch(a);
    a.area->AddGiver(giver);
    const int64_t start = Now();
    // The 5 extra frames give the area time to notice that the giver is empty and to stop
    // collecting.
    Step(4 * c.framesPerItem + 5);
    ASSERT_EQ(frames.size(), 4u);
    // Item i is due at start + (i + 1) x framesPerItem, for example at 11, 22, 33 and 44 frames.
    // Leftover time is not carried over, otherwise 10.5 frames per item would bring the second one
    // at 21.
    for (size_t i = 0; i < frames.size(); ++i)
      EXPECT_EQ(frames[i], start + static_cast<int64_t>(i + 1) * c.framesPerItem) << "item " << i;
    EXPECT_EQ(CountLog("TakeItem true"), 4);
    EXPECT_EQ(CountLog("Add Item Giver"), 1);
    EXPECT_TRUE(PileOf(giver)->IsEmpty());
    EXPECT_FALSE(a.area->IsCollecting()) << "nothing left to take";
    // Disconnect before the objects go, so that the next round's Watch does not log alongside this
    // one.
    connections.clear();
    world->Destroy(giver->gameObject());
    world->Destroy(a.area->gameObject());
    Step();
  }
}

TEST_F(TakeAreaTest, GiversAreServedInEntryOrderEachUntilItHasNothingWanted) {
  // The filter passes items that carry a DetailTypeProperty. The piles made by MakeGiver have
  // none, so only the detail P0 gets through.
  ItemFilter* wantsParts =
      MakeFilterFor([](engine::GameObject* go) -> ItemProperty* { return go->AddComponent<DetailTypeProperty>(); });
  struct Case {
    const char* what;
    bool filterParts;
    bool firstBack;
    std::vector<std::string> taken;
  };
  const std::vector<Case> cases = {
      {"first pile in, first served, to its end", false, false, {"A0", "A1", "B0", "B1", "P0"}},
      {"a pile handing out from its tail", false, true, {"A1", "A0", "B0", "B1", "P0"}},
      {"the first piles have nothing the filter passes", true, false, {"P0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    names.clear();
    log.Clear();
    ItemGiver* a = MakeGiver("A", 2, 1.f, c.firstBack);
    ItemGiver* b = MakeGiver("B", 2);
    ItemsCollection* parts = MakeCollection("Parts", 3);
    Item* part = MakeDetail("P0", DetailType::WHEEL);
    ASSERT_TRUE(parts->TryRegisterItem(part, true) && parts->TryAddItem(part));
    // This giver is assembled by hand because its pile has to hold the detail and not the items
    // MakeGiver creates.
    world->BeginBuild();
    auto* p = parts->gameObject()->AddComponent<ItemGiver>();
    p->_itemsCollection = parts;
    world->EndBuild();

    // 0.04 s is 2.4 frames, so an item costs 3 and all five need 15. The 60 steps below leave
    // plenty of room for an item too many to show up.
    Area area = MakeArea(0.04f, 10, c.filterParts ? wantsParts : nullptr);
    Watch(area);
    area.area->AddGiver(a);
    area.area->AddGiver(b);
    area.area->AddGiver(p);
    area.area->AddGiver(a);  // already listed: no second entry
    EXPECT_EQ(area.area->GiverCount(), 3u);
    Step(60);
    EXPECT_EQ(names, c.taken);
    EXPECT_EQ(CountLog("Add Item Giver"), 3);
    connections.clear();
    // The casts give the list a single element type, which the loop needs in order to deduce it.
    for (engine::Component* k : {static_cast<engine::Component*>(a), static_cast<engine::Component*>(b),
                                 static_cast<engine::Component*>(p), static_cast<engine::Component*>(area.area)})
      world->Destroy(k->gameObject());
    Step();
  }
}

TEST_F(TakeAreaTest, AGiverLeavingMidCountdownHandsOverToTheNextWithTheFullCountdown) {
  ItemGiver* first = MakeGiver("A", 3);
  ItemGiver* second = MakeGiver("B", 3, 0.5f);
  Area a = MakeArea(0.41f);  // 25 frames per item from A, 0.205 s = 12.3 -> 13 frames from B
  Watch(a);
  int giverChanges = 0, statusChanges = 0;
  connections.push_back(a.area->ChangeGiverEvent.Connect([&] { ++giverChanges; }));
  connections.push_back(a.area->CollectingStatusChangedEvent.Connect([&] { ++statusChanges; }));
  a.area->AddGiver(first);
  a.area->AddGiver(second);
  Step(10);
  EXPECT_EQ(a.area->ItemGiver(), first);
  EXPECT_EQ(giverChanges, 1);
  // Ten frames of 0.41 s are about 0.41 of the way, so the countdown is well under way when the
  // giver leaves.
  EXPECT_LT(a.area->TakeProgress(), 0.5f);
  EXPECT_GT(a.area->TakeProgress(), 0.3f);

  a.area->RemoveGiver(first);
  a.area->RemoveGiver(first);  // not listed any more: nothing
  EXPECT_EQ(CountLog("Remove Item Giver"), 1);
  // The change of giver is noticed in the next frame, not inside RemoveGiver, and that frame
  // already counts towards the new countdown.
  const int64_t handover = Now() + 1;
  Step();
  EXPECT_EQ(a.area->ItemGiver(), second);
  EXPECT_EQ(giverChanges, 2);
  // B's countdown is 0.41 x 0.5 = 0.205 s, less the one frame just run. The time already spent on
  // A is not credited.
  EXPECT_NEAR(a.area->TakeTimer(), 0.205f - 1.f / 60.f, 1e-5f) << "restarted in full";
  Step(13);
  ASSERT_EQ(names, (std::vector<std::string>{"B0"}));
  // 0.205 s is 12.3 frames, so 13 are needed. The handover frame is the first of them, which puts
  // the item 12 frames later.
  EXPECT_EQ(frames[0], handover + 12);
  EXPECT_EQ(PileOf(first)->Count(), 3);
  EXPECT_EQ(statusChanges, 1) << "collecting throughout";

  a.area->RemoveGiver(second);
  // With no giver left, one frame is enough to clear the current giver and report the end of
  // collecting.
  Step();
  EXPECT_EQ(a.area->ItemGiver(), nullptr);
  EXPECT_FALSE(a.area->IsCollecting());
  EXPECT_EQ(statusChanges, 2);
}

TEST_F(TakeAreaTest, AFullTakerPausesTheCountdownAndResumesWhereItStopped) {
  ItemGiver* giver = MakeGiver("G", 3);
  Area a = MakeArea(0.41f, 2);  // 25 frames per item
  Item* own = MakeMoney("Own", 1);
  // One of the two places is taken from the start, so a single further item fills the collection.
  ASSERT_TRUE(a.collection->TryRegisterItem(own, true) && a.collection->TryAddItem(own));
  std::vector<bool> status;
  connections.push_back(a.area->CollectingStatusChangedEvent.Connect([&] { status.push_back(a.area->IsCollecting()); }));
  a.area->AddGiver(giver);
  Step(10);
  Item* chosen = a.area->DesiredItem();
  ASSERT_NE(chosen, nullptr);
  const float left = a.area->TakeTimer();

  Item* blocker = MakeMoney("Blocker", 1);
  Watch(a);
  // A registered item already occupies its place, even though it has not arrived yet.
  ASSERT_TRUE(a.collection->TryRegisterItem(blocker, true));
  ASSERT_TRUE(a.collection->IsFool());
  // Only 15 frames of the countdown are left, so 40 would be more than enough to take an item if
  // the pause did not hold.
  Step(40);
  EXPECT_FALSE(a.area->IsCollecting());
  EXPECT_EQ(a.area->TakeTimer(), left) << "progress kept";
  EXPECT_EQ(a.area->ItemGiver(), giver);
  EXPECT_EQ(a.area->DesiredItem(), chosen);
  EXPECT_EQ(names, std::vector<std::string>{"Blocker"}) << "nothing taken while full";

  a.collection->RemoveItem(blocker);
  // The pause ends in the next frame. That frame is the first of the 15 remaining, so the item
  // comes 14 frames after it.
  const int64_t resumed = Now() + 1;
  names.clear();
  frames.clear();
  Step(20);
  ASSERT_EQ(names, (std::vector<std::string>{chosen->name()}));
  EXPECT_EQ(frames[0], resumed + 14) << "the 15 frames left of the 25";
  // The four changes are the start, the pause caused by the blocker, the resumption, and the pause
  // once the taken item fills the last place.
  EXPECT_EQ(status, (std::vector<bool>{true, false, true, false})) << "full again after the one item";
}

TEST_F(TakeAreaTest, WhenTheChosenItemGoesElsewhereAnotherIsChosenAndTheCountdownGoesOn) {
  struct Case {
    const char* what;
    std::function<void(TakeAreaTest&, ItemGiver*, Item* chosen)> steal;
  };
  const std::vector<Case> cases = {
      {"handed to someone else", [](TakeAreaTest&, ItemGiver* g, Item* chosen) { PileOf(g)->RemoveItem(chosen); }},
      {"destroyed", [](TakeAreaTest&, ItemGiver*, Item* chosen) { chosen->Dispose(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ItemGiver* giver = MakeGiver("G", 3);
    Area a = MakeArea(0.41f);
    int giverChanges = 0;
    connections.push_back(a.area->ChangeGiverEvent.Connect([&] { ++giverChanges; }));
    names.clear();
    Watch(a);
    a.area->AddGiver(giver);
    Step(10);
    Item* chosen = a.area->DesiredItem();
    ASSERT_NE(chosen, nullptr);
    // The name is copied before the theft, because the destroyed item may no longer be readable
    // when the names are compared.
    const std::string chosenName = chosen->name();
    const float left = a.area->TakeTimer();
    c.steal(*this, giver, chosen);
    Step();
    ASSERT_NE(a.area->DesiredItem(), nullptr);
    EXPECT_NE(a.area->DesiredItem()->name(), chosenName);
    // The countdown belongs to the giver, not to the item, so a replacement from the same pile
    // continues with the time left.
    EXPECT_NEAR(a.area->TakeTimer(), left - 1.f / 60.f, 1e-6f) << "not restarted";
    EXPECT_EQ(giverChanges, 1);
    // 10 + 1 + 14 = 25 frames, the exact cost of one item at 0.41 s. A restart at the theft would
    // leave the list empty here.
    Step(14);
    ASSERT_EQ(names.size(), 1u) << "taken when the first countdown ends";
    EXPECT_NE(names[0], chosenName);
    connections.clear();
    world->Destroy(giver->gameObject());
    world->Destroy(a.area->gameObject());
    Step();
  }
}

TEST_F(TakeAreaTest, TwoAreasOnOnePileShareItWithoutTakingAnItemTwice) {
  ItemGiver* giver = MakeGiver("G", 10);
  Area slow = MakeArea(0.41f, 10, nullptr, true, "Slow");  // 25 frames
  Area fast = MakeArea(0.09f, 10, nullptr, true, "Fast");  // 5.4 -> 6 frames
  int slowChanges = 0;
  connections.push_back(slow.area->ChangeGiverEvent.Connect([&] { ++slowChanges; }));
  slow.area->AddGiver(giver);
  fast.area->AddGiver(giver);
  // The fast area takes at frames 6, 12, 18 and 24, while the slow one is due at frame 25. The
  // slow area has to choose again if its item is taken, without losing its countdown.
  Step(24);
  EXPECT_EQ(fast.collection->Count(), 4);
  EXPECT_EQ(slow.collection->Count(), 0);
  EXPECT_EQ(slowChanges, 1) << "the slow area kept its giver and its countdown";
  Step();
  EXPECT_EQ(slow.collection->Count(), 1);
  // The three counts must add up to the original ten, so no item is lost or counted twice along
  // the way.
  EXPECT_EQ(fast.collection->Count() + slow.collection->Count() + PileOf(giver)->Count(), 10);
  for (Item* i : slow.collection->GetEnumerator(false)) EXPECT_FALSE(fast.collection->Contains(i));
}

TEST_F(TakeAreaTest, AGiverDestroyedWhileListedIsSkippedAndDropped) {
  struct Case {
    const char* what;
    bool wholeObject;
  };
  // Losing only the component leaves the object alive, so the area must notice a dead giver and
  // not rely on its object disappearing.
  for (const Case& c : {Case{"its component alone", false}, Case{"its whole object", true}}) {
    SCOPED_TRACE(c.what);
    ItemGiver* doomed = MakeGiver("D", 3);
    ItemGiver* other = MakeGiver("O", 3);
    Area a = MakeArea(0.41f);
    names.clear();
    Watch(a);
    a.area->AddGiver(doomed);
    a.area->AddGiver(other);
    Step(10);
    ASSERT_EQ(a.area->ItemGiver(), doomed);
    if (c.wholeObject)
      world->Destroy(doomed->gameObject());
    else
      world->Destroy(doomed);
    Step();  // freed at the end of this frame
    // The second step is the first in which the area finds the giver gone. It drops the entry,
    // turns to the other giver and starts that countdown in full.
    Step();
    EXPECT_EQ(a.area->GiverCount(), 1u);
    EXPECT_EQ(a.area->ItemGiver(), other);
    EXPECT_NEAR(a.area->TakeTimer(), 0.41f - 1.f / 60.f, 1e-5f);
    // With the frame above this makes 31, enough for one item at 25 frames but not for a second.
    Step(30);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names[0], "O0");
    EXPECT_EQ(CountLog("Remove Item Giver"), 0) << "no exit was reported";
    connections.clear();
    world->Destroy(other->gameObject());
    world->Destroy(a.area->gameObject());
    Step();
  }
}

// Fullness and acceptance are separate checks: a taker that does not report itself full can still
// refuse. The giver must therefore not let go of an item before it has been accepted.
TEST_F(TakeAreaTest, AnItemTheTakerWouldRefuseStaysWithItsGiver) {
  ItemGiver* giver = MakeGiver("G", 2);
  Area a = MakeArea(0.04f, 3);  // 2.4 -> 3 frames per item
  std::vector<Item*> own;
  for (int i = 0; i < 3; ++i) {
    own.push_back(MakeMoney("Own" + std::to_string(i), 1));
    ASSERT_TRUE(a.collection->TryRegisterItem(own.back(), true) && a.collection->TryAddItem(own.back()));
  }
  a.collection->SetSize(2);  // holds more than its size: not full by count, yet refuses
  ASSERT_FALSE(a.taker->IsFool());
  int removed = 0;
  connections.push_back(PileOf(giver)->ItemRemoveEvent.Connect([&](Item*) { ++removed; }));
  Watch(a);
  a.area->AddGiver(giver);
  // Nine frames hold three complete countdowns, so a refusal restarts the countdown and the
  // attempt is repeated instead of blocking the area.
  Step(9);
  EXPECT_EQ(CountLog("TakeItem false"), 3);
  EXPECT_EQ(CountLog("TakeItem true"), 0);
  // Counting removals catches an item that was taken out and put back, which the pile's count
  // alone would not show.
  EXPECT_EQ(removed, 0);
  EXPECT_EQ(PileOf(giver)->Count(), 2) << "nothing left in no collection";
  EXPECT_EQ(a.collection->Count(), 3);

  a.collection->RemoveItem(own[0]);
  a.collection->RemoveItem(own[1]);
  // One item is left against a size of 2, so the next attempt, one countdown of 3 frames later,
  // succeeds.
  Step(3);
  EXPECT_EQ(CountLog("TakeItem true"), 1);
  EXPECT_EQ(names, (std::vector<std::string>{"G0"}));
  EXPECT_EQ(PileOf(giver)->Count(), 1);
}

TEST_F(TakeAreaTest, ProgressAndEventsOverOneItem) {
  ItemGiver* giver = MakeGiver("G", 1);
  Area a = MakeArea(0.41f);
  std::vector<std::string> events;
  // Both handlers read the area from inside the event, so its state must be up to date before the
  // event is raised.
  connections.push_back(a.area->ChangeGiverEvent.Connect([&] {
    events.push_back(std::string("giver:") + (a.area->ItemGiver() ? "G" : "none"));
  }));
  connections.push_back(a.area->CollectingStatusChangedEvent.Connect([&] {
    events.push_back(std::string("collecting:") + (a.area->IsCollecting() ? "on" : "off"));
  }));
  EXPECT_FALSE(a.area->IsCollecting());
  a.area->AddGiver(giver);
  float last = -1.f;
  // The loop stops one frame short of the 25 that the item costs, at 24 / 24.6, or about 0.98.
  // Starting from -1 lets the first comparison pass for any progress from zero up.
  for (int f = 0; f < 24; ++f) {
    Step();
    EXPECT_GT(a.area->TakeProgress(), last) << "frame " << f;
    last = a.area->TakeProgress();
  }
  EXPECT_NEAR(last, 24.f / 60.f / 0.41f, 1e-4f);
  Step();
  EXPECT_EQ(a.collection->Count(), 1);
  EXPECT_EQ(a.area->TakeProgress(), 0.f) << "reset with coefficient 1 for the next";
  EXPECT_FLOAT_EQ(a.area->TakeCoolDown(), 0.41f);
  Step(5);
  // The giver is reported before the collecting state, both when starting and when stopping, so a
  // listener to the second event can already read the right giver.
  EXPECT_EQ(events, (std::vector<std::string>{"giver:G", "collecting:on", "giver:none", "collecting:off"}));
  EXPECT_EQ(TransferLines(), (std::vector<std::string>{"Add Item Giver", "TakeItem true"}));
}

TEST_F(TakeAreaTest, MisconfiguredTakersNeverCollect) {
  ItemGiver* giver = MakeGiver("G", 2);
  Area noCollection = MakeArea(0.f);
  noCollection.taker->_itemCollection = nullptr;
  Area noTaker = MakeArea(0.f);
  noTaker.area->_itemTaker = nullptr;
  // The giver is offered to both areas with a zero cooldown, so either would take an item in the
  // first frame if it could collect at all.
  for (const Area* a : {&noCollection, &noTaker}) a->area->AddGiver(giver);
  Step(10);
  for (const Area* a : {&noCollection, &noTaker}) {
    EXPECT_FALSE(a->area->IsCollecting());
    EXPECT_EQ(a->area->TakeProgress(), 1.f) << "a zero cooldown reads as complete, not NaN";
  }
  EXPECT_EQ(PileOf(giver)->Count(), 2);
}

// --- The trigger relay --------------------------------------------------------------------------------

class ZoneTest : public TakeAreaTest {
 protected:
  // The tests below call the observer's handlers by hand, and the colliders sit far from each
  // other so that they do not overlap on their own.
  engine::SphereCollider* ColliderOn(engine::GameObject* go, const engine::Vector3& at) {
    go->transform().SetPosition(at);
    auto* c = go->AddComponent<engine::SphereCollider>();
    c->SetTrigger(true);
    return c;
  }
};

TEST_F(ZoneTest, TheObserverRelaysEnterAndExitWithTheOtherCollider) {
  engine::GameObject* go = world->CreateGameObject("Zone");
  auto* observer = go->AddComponent<TriggerObserver>();
  engine::SphereCollider* other = ColliderOn(world->CreateGameObject("Other"), {50, 0, 0});
  std::vector<std::pair<std::string, engine::Collider*>> heard;
  auto enter = observer->TriggerEnterEvent.Connect([&](engine::Collider* c) { heard.emplace_back("enter", c); });
  auto exit = observer->TriggerExitEvent.Connect([&](engine::Collider* c) { heard.emplace_back("exit", c); });
  observer->OnTriggerEnter(other);
  observer->OnTriggerExit(other);
  EXPECT_EQ(heard, (std::vector<std::pair<std::string, engine::Collider*>>{{"enter", other}, {"exit", other}}));
}

TEST_F(ZoneTest, OnlyCollidersWhoseObjectCarriesAGiverJoinTheZone) {
  ItemGiver* giver = MakeGiver("G", 2);
  engine::SphereCollider* giverCollider = ColliderOn(giver->gameObject(), {50, 0, 0});
  engine::SphereCollider* plain = ColliderOn(world->CreateGameObject("Plain"), {-50, 0, 0});
  Area a = MakeArea(0.41f);

  struct Case {
    const char* what;
    bool enter;
    engine::Collider* collider;
    size_t giversAfter;
    std::vector<std::string> logAfter;
  };
  // The steps run in order on one area and the log is not cleared, so each row states the running
  // total. A repeated enter or exit must change neither the count nor the log.
  const std::vector<Case> cases = {
      {"a collider without a giver enters", true, plain, 0, {}},
      {"the giver enters", true, giverCollider, 1, {"Add Item Giver"}},
      {"the giver enters again (a second overlap)", true, giverCollider, 1, {"Add Item Giver"}},
      {"the plain collider leaves", false, plain, 1, {"Add Item Giver"}},
      {"the giver leaves", false, giverCollider, 0, {"Add Item Giver", "Remove Item Giver"}},
      {"the giver leaves again", false, giverCollider, 0, {"Add Item Giver", "Remove Item Giver"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.enter)
      a.observer->OnTriggerEnter(c.collider);
    else
      a.observer->OnTriggerExit(c.collider);
    EXPECT_EQ(a.area->GiverCount(), c.giversAfter);
    EXPECT_EQ(TransferLines(), c.logAfter);
  }
}

TEST_F(ZoneTest, AGiverOnItsWayOutIsNotListedButItsExitIsStillHeard) {
  ItemGiver* leaving = MakeGiver("L", 2);
  engine::SphereCollider* leavingCollider = ColliderOn(leaving->gameObject(), {50, 0, 0});
  ItemGiver* listed = MakeGiver("K", 2);
  engine::SphereCollider* listedCollider = ColliderOn(listed->gameObject(), {-50, 0, 0});
  Area a = MakeArea(0.41f);
  a.observer->OnTriggerEnter(listedCollider);
  // Destroy only marks the objects; both stay in memory until the frame ends, so their colliders
  // can still be passed to the observer.
  world->Destroy(leaving->gameObject());
  world->Destroy(listed->gameObject());
  a.observer->OnTriggerEnter(leavingCollider);
  // The one giver counted is the one listed earlier. The other was already marked when it entered
  // and is turned away.
  EXPECT_EQ(a.area->GiverCount(), 1u);
  // The exit has to find the giver although its object is already marked, or the entry would stay
  // in the list.
  a.observer->OnTriggerExit(listedCollider);
  EXPECT_EQ(a.area->GiverCount(), 0u);
  EXPECT_EQ(TransferLines(), (std::vector<std::string>{"Add Item Giver", "Remove Item Giver"}));
  // Lets both objects be freed and the area run on without them.
  Step(3);
}

TEST_F(ZoneTest, AnAreaDestroyedBeforeItsObserverHearsNothingMore) {
  ItemGiver* giver = MakeGiver("G", 2);
  engine::SphereCollider* giverCollider = ColliderOn(giver->gameObject(), {50, 0, 0});
  engine::GameObject* zone = world->CreateGameObject("Zone");
  auto* observer = zone->AddComponent<TriggerObserver>();
  Area a = MakeArea(0.41f);
  a.area->_triggerObserver = nullptr;
  world->BeginBuild();
  // The area sits on its own object, apart from the observer, so that it can be destroyed while
  // the observer lives on. It borrows the taker of the area made above.
  engine::GameObject* areaObject = world->CreateGameObject("AreaOnly");
  auto* area = areaObject->AddComponent<TakeItemArea>();
  area->_triggerObserver = observer;
  area->_itemTaker = a.taker;
  world->EndBuild();
  observer->OnTriggerEnter(giverCollider);
  EXPECT_EQ(area->GiverCount(), 1u);
  world->Destroy(areaObject);
  Step();
  // The destroyed area must have disconnected itself, as the observer would otherwise call into
  // freed memory on the next two lines.
  EXPECT_EQ(observer->TriggerEnterEvent.SubscriberCount(), 0u);
  observer->OnTriggerExit(giverCollider);
  observer->OnTriggerEnter(giverCollider);
  EXPECT_EQ(TransferLines(), (std::vector<std::string>{"Add Item Giver"}));
}

}  // namespace
}  // namespace transfer_testing
