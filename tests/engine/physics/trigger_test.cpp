// Trigger enter/exit: once per pair, to both objects, in the fixed step, in creation order; and an exit
// for every way a collider can go away, delivered while the other side can still look at it.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "physics_test_support.h"

namespace engine::physics_test {
namespace {

// --- Shapes: which placements overlap ---------------------------------------------------------------

struct ShapeCase {
  const char* name;
  std::function<void(PhysicsTest&, GameObject* a, GameObject* b)> build;  // adds the colliders
  Vector3 bPosition;
  bool overlap;
};

class ShapePairs : public PhysicsTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(ShapePairs, EnterOnlyWhenTheShapesOverlap) {
  const ShapeCase& c = GetParam();
  GameObject* a = Object("a", Vector3(0));
  GameObject* b = Object("b", c.bPosition);
  c.build(*this, a, b);
  a->AddComponent<Recorder>(&log);
  b->AddComponent<Recorder>(&log);
  Frames(6);
  EXPECT_EQ(Count("enter", "a", "b"), c.overlap ? 1 : 0);
  EXPECT_EQ(Count("enter", "b", "a"), c.overlap ? 1 : 0);
  EXPECT_EQ(Count("exit"), 0);
}

void Spheres(PhysicsTest& t, GameObject* a, GameObject* b) {
  auto& s = t;
  s.AddSphere(a, 0.5f, true);
  s.AddSphere(b, 0.5f, false);
}
void BoxAndSphere(PhysicsTest& t, GameObject* a, GameObject* b) {
  auto& s = t;
  s.AddBox(a, Vector3(1), true);
  s.AddSphere(b, 0.5f, false);
}
// A box turned 45 degrees about y: its corner reaches 0.707 along x, but its bounds also cover the
// empty corners a bounds-only test would report.
void TurnedBoxAndSmallSphere(PhysicsTest& t, GameObject* a, GameObject* b) {
  auto& s = t;
  a->transform().SetEulerAngles(Vector3(0, 45, 0));
  s.AddBox(a, Vector3(1), true);
  s.AddSphere(b, 0.1f, false);
}
// Under a parent scaled 3x the unit box reaches 1.5.
void ScaledBoxAndSphere(PhysicsTest& t, GameObject* a, GameObject* b) {
  auto& s = t;
  GameObject* parent = s.Object("parent", Vector3(0));
  parent->transform().SetLocalScale(Vector3(3));
  a->transform().SetParent(&parent->transform(), false);
  s.AddBox(a, Vector3(1), true);
  s.AddSphere(b, 0.5f, false);
}
void BoxAndTurnedBox(PhysicsTest& t, GameObject* a, GameObject* b) {
  auto& s = t;
  b->transform().SetEulerAngles(Vector3(0, 45, 0));
  s.AddBox(a, Vector3(1), true);
  s.AddBox(b, Vector3(1), false);
}
void OffsetSphere(PhysicsTest& t, GameObject* a, GameObject* b) {
  auto& s = t;
  s.AddSphere(a, 0.5f, true)->SetCenter(Vector3(1, 0, 0));
  s.AddSphere(b, 0.5f, false);
}
// Long along local x (scale 2), turned 90 degrees about y so the long side lies along world z.
void StretchedTurnedBox(PhysicsTest& t, GameObject* a, GameObject* b) {
  auto& s = t;
  a->transform().SetLocalScale(Vector3(2, 1, 1));
  a->transform().SetEulerAngles(Vector3(0, 90, 0));
  s.AddBox(a, Vector3(1), true);
  s.AddSphere(b, 0.1f, false);
}

INSTANTIATE_TEST_SUITE_P(
    Triggers, ShapePairs,
    ::testing::Values(ShapeCase{"SpheresApartByLess", Spheres, {0.9f, 0, 0}, true},
                      ShapeCase{"SpheresApartByMore", Spheres, {1.1f, 0, 0}, false},
                      ShapeCase{"BoxFaceTouched", BoxAndSphere, {0.95f, 0, 0}, true},
                      ShapeCase{"BoxFaceMissed", BoxAndSphere, {1.05f, 0, 0}, false},
                      ShapeCase{"TurnedBoxCorner", TurnedBoxAndSmallSphere, {0.75f, 0, 0}, true},
                      ShapeCase{
                          "TurnedBoxEmptyBoundsCorner", TurnedBoxAndSmallSphere, {0.55f, 0, 0.55f}, false},
                      ShapeCase{"ScaledBoxReaches", ScaledBoxAndSphere, {1.9f, 0, 0}, true},
                      ShapeCase{"ScaledBoxMissed", ScaledBoxAndSphere, {2.1f, 0, 0}, false},
                      ShapeCase{"TurnedBoxCornerIntoFace", BoxAndTurnedBox, {1.15f, 0, 0}, true},
                      ShapeCase{"TurnedBoxCornerShort", BoxAndTurnedBox, {1.25f, 0, 0}, false},
                      ShapeCase{"CenterOffsetReaches", OffsetSphere, {1.8f, 0, 0}, true},
                      ShapeCase{"CenterOffsetOtherSide", OffsetSphere, {-0.9f, 0, 0}, false},
                      ShapeCase{"StretchedAlongWorldZ", StretchedTurnedBox, {0, 0, 1.05f}, true},
                      ShapeCase{"StretchedNotAlongWorldX", StretchedTurnedBox, {1.05f, 0, 0}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Which pairs report -----------------------------------------------------------------------------

struct TriggerFlags {
  bool a, b, reports;
};
class TriggerKinds : public PhysicsTest, public ::testing::WithParamInterface<TriggerFlags> {};

TEST_P(TriggerKinds, APairReportsWhenEitherIsATrigger) {
  Sphere("a", Vector3(0), 0.5f, GetParam().a);
  Sphere("b", Vector3(0.5f, 0, 0), 0.5f, GetParam().b);
  Frames(6);
  EXPECT_EQ(Count("enter", "a", "b"), GetParam().reports ? 1 : 0);
  EXPECT_EQ(Count("enter", "b", "a"), GetParam().reports ? 1 : 0);
}
INSTANTIATE_TEST_SUITE_P(Triggers, TriggerKinds,
                         ::testing::Values(TriggerFlags{true, true, true}, TriggerFlags{true, false, true},
                                           TriggerFlags{false, true, true},
                                           TriggerFlags{false, false, false}));

class TriggerEvents : public PhysicsTest {};

TEST_F(TriggerEvents, EnterOnceWhileInsideThenExitOnceForBothSides) {
  Box("zone", Vector3(0), Vector3(2), true);
  GameObject* item = Sphere("item", Vector3(5, 0, 0), 0.25f, false);
  Frames(10);
  EXPECT_TRUE(log.empty());

  item->transform().SetPosition(Vector3(0.5f, 0, 0));
  Frames(60);  // 50 fixed steps inside
  item->transform().SetPosition(Vector3(0.9f, 0.2f, 0));
  Frames(60);
  EXPECT_EQ(Count("enter", "zone", "item"), 1);
  EXPECT_EQ(Count("enter", "item", "zone"), 1);
  EXPECT_EQ(Count("exit"), 0);

  item->transform().SetPosition(Vector3(5, 0, 0));
  Frames(60);
  EXPECT_EQ(Count("exit", "zone", "item"), 1);
  EXPECT_EQ(Count("exit", "item", "zone"), 1);
  EXPECT_EQ(log.size(), 4u);
  for (const Heard& h : log) EXPECT_TRUE(h.inFixedStep) << h.kind << " " << h.self;
}

TEST_F(TriggerEvents, DeliveredAtTheFixedStepNotBefore) {
  Box("zone", Vector3(0), Vector3(2), true);
  Frames(3);
  Sphere("item", Vector3(0), 0.25f, false);
  engine.Tick(0.005f);  // no fixed step falls in this frame
  EXPECT_TRUE(log.empty());
  engine.Tick(0.02f);
  EXPECT_EQ(Count("enter"), 2);
}

TEST_F(TriggerEvents, AFrameWithTwoFixedStepsCanEnterAndExit) {
  Box("zone", Vector3(0), Vector3(2), true);
  GameObject* item = Sphere("item", Vector3(0), 0.25f, false);
  // Moves out of the zone in the FixedUpdate of the second step of the frame.
  struct Mover : Component {
    int steps = 0;
    void FixedUpdate() override {
      if (++steps == 2) transform().SetPosition(Vector3(5, 0, 0));
    }
  };
  item->AddComponent<Mover>();
  engine.Tick(0.04f);
  EXPECT_EQ(Count("enter"), 2);
  EXPECT_EQ(Count("exit"), 2);
}

TEST_F(TriggerEvents, OrderFollowsCreationAndTheOlderSideHearsFirst) {
  // Created far apart, in an order unlike their places in the grid.
  GameObject* zone = Sphere("zone", Vector3(0), 3, true);
  GameObject* c = Sphere("c", Vector3(-40, 0, 0), 0.2f, false);
  GameObject* a = Sphere("a", Vector3(40, 0, 0), 0.2f, false);
  GameObject* b = Sphere("b", Vector3(0, 0, 40), 0.2f, false);
  Sphere("d", Vector3(0, 0, 39), 0.2f, false);
  Frames(3);
  ASSERT_TRUE(log.empty());
  b->transform().SetPosition(Vector3(0, 0, 1));
  a->transform().SetPosition(Vector3(1, 0, 0));
  c->transform().SetPosition(Vector3(-1, 0, 0));
  UntilFixedStep();
  std::vector<std::string> order;
  for (const Heard& h : log) order.push_back(h.kind + ":" + h.self + "<" + h.other);
  EXPECT_EQ(order, (std::vector<std::string>{"enter:zone<c", "enter:c<zone", "enter:zone<a", "enter:a<zone",
                                             "enter:zone<b", "enter:b<zone"}));
  log.clear();
  // Exits of a step come before its enters.
  zone->transform().SetPosition(Vector3(0, 0, 40));  // leaves c and b, meets d
  a->transform().SetPosition(Vector3(0, 0, 41));     // follows the zone: no event
  UntilFixedStep();
  order.clear();
  for (const Heard& h : log) order.push_back(h.kind + ":" + h.self + "<" + h.other);
  EXPECT_EQ(order, (std::vector<std::string>{"exit:zone<c", "exit:c<zone", "exit:zone<b", "exit:b<zone",
                                             "enter:zone<d", "enter:d<zone"}));
}

// --- Layers -----------------------------------------------------------------------------------------

TEST_F(TriggerEvents, LayersThatDoNotMeetNeverReport) {
  Physics::SetLayersCollide(8, 9, false);
  GameObject* zone = Sphere("zone", Vector3(0), 1, true);
  GameObject* item = Sphere("item", Vector3(0.5f, 0, 0), 0.25f, false);
  zone->SetLayer(8);
  item->SetLayer(9);
  Frames(30);
  EXPECT_TRUE(log.empty());
  item->SetLayer(10);  // 8 and 10 meet
  Frames(6);
  EXPECT_EQ(Count("enter"), 2);
}

struct LayerChange {
  const char* name;
  std::function<void(GameObject* zone, GameObject* item)> separate;
  std::function<void(GameObject* zone, GameObject* item)> rejoin;
};
class LayerChanges : public PhysicsTest, public ::testing::WithParamInterface<LayerChange> {};

TEST_P(LayerChanges, StopReportingWhileInsideExitsOnceAndReportingAgainEnters) {
  GameObject* zone = Sphere("zone", Vector3(0), 1, true);
  GameObject* item = Sphere("item", Vector3(0.5f, 0, 0), 0.25f, false);
  zone->SetLayer(8);
  item->SetLayer(9);
  Frames(6);
  ASSERT_EQ(Count("enter"), 2);
  GetParam().separate(zone, item);
  Frames(30);
  EXPECT_EQ(Count("exit", "zone", "item"), 1);
  EXPECT_EQ(Count("exit", "item", "zone"), 1);
  EXPECT_FALSE(world().AreTouching(zone->GetComponent<Collider>(), item->GetComponent<Collider>()));
  GetParam().rejoin(zone, item);
  Frames(6);
  EXPECT_EQ(Count("enter", "zone", "item"), 2);
  EXPECT_EQ(Count("enter", "item", "zone"), 2);
  EXPECT_EQ(Count("exit"), 2);
}
INSTANTIATE_TEST_SUITE_P(
    Triggers, LayerChanges,
    ::testing::Values(
        LayerChange{"Matrix", [](GameObject*, GameObject*) { Physics::SetLayersCollide(9, 8, false); },
                    [](GameObject*, GameObject*) { Physics::SetLayersCollide(8, 9, true); }},
        LayerChange{"ObjectLayer",
                    [](GameObject*, GameObject* item) {
                      Physics::SetLayersCollide(8, 12, false);
                      item->SetLayer(12);
                    },
                    [](GameObject*, GameObject* item) { item->SetLayer(9); }},
        LayerChange{"NoTriggerLeft",
                    [](GameObject* zone, GameObject*) { zone->GetComponent<Collider>()->SetTrigger(false); },
                    [](GameObject* zone, GameObject*) { zone->GetComponent<Collider>()->SetTrigger(true); }}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Going away -------------------------------------------------------------------------------------

struct Removal {
  const char* name;
  bool destroys;  // the object ends up freed
  bool deferred;  // takes effect at the end of the frame (a fixed step before that already sees it gone)
  std::function<void(Engine&, GameObject* target)> act;
};

// A zone and an item overlap; one of them (or its parent) goes away. Every removal gives exactly one
// exit to each side, while the leaving object can still be looked at.
class Removals : public PhysicsTest,
                 public ::testing::WithParamInterface<std::tuple<Removal, bool, float>> {};

TEST_P(Removals, ExactlyOneExitEachSideWithTheOtherStillReadable) {
  const auto& [removal, removeZone, frameDt] = GetParam();
  GameObject* zoneParent = Object("zoneParent", Vector3(0));
  GameObject* itemParent = Object("itemParent", Vector3(0));
  GameObject* zone = Object("zone", Vector3(0), &zoneParent->transform());
  GameObject* item = Object("item", Vector3(0.5f, 0, 0), &itemParent->transform());
  AddBox(zone, Vector3(2), true);
  zone->AddComponent<Recorder>(&log);
  AddSphere(item, 0.25f, false);
  item->AddComponent<Recorder>(&log);
  Frames(6);
  ASSERT_EQ(Count("enter"), 2);

  GameObject* target = removeZone ? zone : item;
  const std::string leaving = target->name();
  const std::string staying = removeZone ? "item" : "zone";
  Ref<GameObject> ref(target);
  removal.act(engine, target);
  engine.Tick(frameDt);  // with or without a fixed step before the end-of-frame destruction
  Frames(30);

  EXPECT_EQ(Count("exit", staying, leaving), 1);
  EXPECT_EQ(Count("exit", leaving, staying), 1);
  EXPECT_EQ(Count("enter"), 2);
  // Disabling and deactivating end the pair at once; a destruction ends it at the next fixed step of
  // the frame if there is one (nobody may count a member that is about to vanish), else when it happens.
  const bool inStep = removal.deferred && frameDt > 0.01f;
  for (const Heard& h : log) {
    if (h.kind != "exit") continue;
    EXPECT_EQ(h.inFixedStep, inStep) << h.self;
    if (h.self == staying) {
      EXPECT_EQ(h.otherDestroying, removal.destroys);
    }
  }
  EXPECT_EQ(static_cast<bool>(ref), !removal.destroys);
  EXPECT_EQ(world().stats().triggerPairs, 0u);
}

Removal kRemovals[] = {
    {"DisableCollider", false, false,
     [](Engine&, GameObject* t) { t->GetComponent<Collider>()->SetEnabled(false); }},
    {"Deactivate", false, false, [](Engine&, GameObject* t) { t->SetActive(false); }},
    {"DeactivateParent", false, false,
     [](Engine&, GameObject* t) { t->transform().parent()->gameObject()->SetActive(false); }},
    {"DestroyObject", true, true, [](Engine& e, GameObject* t) { e.Destroy(t); }},
    {"DestroyParent", true, true,
     [](Engine& e, GameObject* t) { e.Destroy(t->transform().parent()->gameObject()); }},
    {"DestroyColliderOnly", false, true,
     [](Engine& e, GameObject* t) { e.Destroy(t->GetComponent<Collider>()); }},
};

INSTANTIATE_TEST_SUITE_P(Triggers, Removals,
                         ::testing::Combine(::testing::ValuesIn(kRemovals), ::testing::Bool(),
                                            ::testing::Values(0.001f, 0.02f)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "_Zone" : "_Item") +
                                  (std::get<2>(info.param) > 0.01f ? "_StepBeforeFree" : "_NoStep");
                         });

// The world remembers which colliders are in pairs, so that one leaving with none skips the search. Pairs
// that ended by moving apart, by another member leaving, and pairs begun again must all be remembered
// right: a leaver still in a pair gets its exits, one in none gets nothing.
TEST_F(TriggerEvents, LeavingAfterPairsCameAndWentEndsExactlyThePairsThatAreLeft) {
  GameObject* zone = Box("zone", Vector3(0), Vector3(2), true);
  GameObject* a = Sphere("a", Vector3(0.5f, 0, 0), 0.25f, false);
  GameObject* b = Sphere("b", Vector3(-0.5f, 0, 0), 0.25f, false);
  GameObject* c = Sphere("c", Vector3(0, 0, 0.5f), 0.25f, false);
  GameObject* d = Sphere("d", Vector3(10, 0, 0), 0.25f, true);  // a trigger out of reach of all
  Frames(6);
  ASSERT_EQ(Count("enter"), 6);

  a->transform().SetPosition(Vector3(5, 0, 0));  // out, then in again
  Frames(6);
  a->transform().SetPosition(Vector3(0.5f, 0, 0));
  Frames(6);
  engine.Destroy(b);  // ends zone-b only
  Frames(6);
  ASSERT_EQ(Count("exit", "zone", "a"), 1);
  ASSERT_EQ(Count("exit", "zone", "b"), 1);
  ASSERT_EQ(Count("exit", "zone", "c"), 0);

  d->transform().SetPosition(Vector3(0.6f, 0, 0.6f));  // a pair between two triggers as well
  Frames(6);
  ASSERT_EQ(Count("enter", "zone", "d"), 1);
  d->GetComponent<Collider>()->SetEnabled(false);
  EXPECT_EQ(Count("exit", "zone", "d"), 1);
  EXPECT_EQ(Count("exit", "d", "zone"), 1);

  zone->GetComponent<Collider>()->SetEnabled(false);
  EXPECT_EQ(Count("exit", "zone", "a"), 2);
  EXPECT_EQ(Count("exit", "a", "zone"), 2);
  EXPECT_EQ(Count("exit", "zone", "c"), 1);
  EXPECT_EQ(Count("exit", "c", "zone"), 1);
  EXPECT_EQ(Count("exit"), 10) << "no exit for pairs that had ended already";

  // In again, then the other side leaves: the zone's pairs were all ended, a's are back.
  zone->GetComponent<Collider>()->SetEnabled(true);
  Frames(6);
  EXPECT_EQ(Count("enter", "a", "zone"), 3);
  engine.Destroy(a);
  Frames(1);
  EXPECT_EQ(Count("exit", "zone", "a"), 3);
  EXPECT_EQ(Count("exit", "a", "zone"), 3);
  engine.Destroy(c);
  Frames(1);
  EXPECT_EQ(Count("exit", "zone", "c"), 2);
  EXPECT_EQ(Count("exit"), 14);
}

TEST_F(TriggerEvents, DisabledThenEnabledAgainReenters) {
  Box("zone", Vector3(0), Vector3(2), true);
  GameObject* item = Sphere("item", Vector3(0), 0.25f, false);
  Frames(6);
  item->GetComponent<Collider>()->SetEnabled(false);
  EXPECT_EQ(Count("exit"), 2);  // at once, not at the next step
  item->GetComponent<Collider>()->SetEnabled(true);
  Frames(6);
  EXPECT_EQ(Count("enter"), 4);
  EXPECT_EQ(Count("exit"), 2);
}

// A zone that destroys whatever enters it, as a collector does.
class Collector : public Component {
 public:
  void OnTriggerEnter(Collider* other) override { gameObject()->engine()->Destroy(other->gameObject()); }
};

TEST_F(TriggerEvents, DestroyedInsideAnEnterStillGetsOneExitEachSide) {
  GameObject* zone = Box("zone", Vector3(0), Vector3(2), true);
  zone->AddComponent<Collector>();
  Sphere("item", Vector3(0), 0.25f, false);
  Sphere("item2", Vector3(0.3f, 0, 0), 0.25f, false);
  engine.Tick(0.04f);  // two fixed steps: the second one runs while the items are queued for destruction
  Frames(10);
  for (const char* item : {"item", "item2"}) {
    EXPECT_EQ(Count("enter", "zone", item), 1) << item;
    EXPECT_EQ(Count("enter", item, "zone"), 1) << item;
    EXPECT_EQ(Count("exit", "zone", item), 1) << item;
    EXPECT_EQ(Count("exit", item, "zone"), 1) << item;
  }
  // The two items overlap each other too, but neither is a trigger.
  EXPECT_EQ(Count("enter", "item", "item2"), 0);
  for (const Heard& h : log) {
    if (h.kind == "exit" && h.self == "zone") {
      EXPECT_TRUE(h.otherDestroying);
    }
  }
  EXPECT_EQ(engine.Find("item"), nullptr);
}

// A receiver that deactivates the other object before that side heard its enter.
class Deactivator : public Component {
 public:
  void OnTriggerEnter(Collider* other) override { other->gameObject()->SetActive(false); }
};

TEST_F(TriggerEvents, EndedBeforeTheOtherSideHeardItsEnterGivesThatSideNothing) {
  GameObject* zone = Box("zone", Vector3(0), Vector3(2), true);  // older: hears first
  zone->AddComponent<Deactivator>();
  Sphere("item", Vector3(0), 0.25f, false);
  Frames(10);
  EXPECT_EQ(Count("enter", "zone", "item"), 1);
  EXPECT_EQ(Count("exit", "zone", "item"), 1);
  EXPECT_EQ(Count("enter", "item", "zone"), 0);
  EXPECT_EQ(Count("exit", "item", "zone"), 0);
}

// A receiver that, on one exit, makes a third object leave: that exit nests inside the first.
TEST_F(TriggerEvents, ExitsThatCauseOtherExitsAreEachDeliveredOnce) {
  GameObject* zone = Box("zone", Vector3(0), Vector3(4), true);
  GameObject* a = Sphere("a", Vector3(0), 0.25f, false);
  GameObject* b = Sphere("b", Vector3(1, 0, 0), 0.25f, false);
  struct Chain : Component {
    GameObject* next = nullptr;
    void OnTriggerExit(Collider*) override {
      if (next) next->SetActive(false);
    }
  };
  a->AddComponent<Chain>()->next = b;
  Frames(6);
  ASSERT_EQ(Count("enter"), 4);
  engine.Destroy(zone);
  engine.Tick(0.001f);
  EXPECT_EQ(Count("exit", "a", "zone"), 1);
  EXPECT_EQ(Count("exit", "zone", "a"), 1);
  EXPECT_EQ(Count("exit", "b", "zone"), 1);
  EXPECT_EQ(Count("exit", "zone", "b"), 1);
  EXPECT_EQ(Count("exit"), 4);
}

TEST_F(TriggerEvents, SceneLoadAndEngineTeardownEndEveryPairWithoutDanglingCalls) {
  std::optional<Engine> own;
  own.emplace();
  std::vector<Heard> heard;
  auto make = [&](const std::string& name, const Vector3& p, bool trigger) {
    GameObject* go = own->CreateGameObject(name);
    go->transform().SetPosition(p);
    auto* s = go->AddComponent<SphereCollider>();
    s->SetTrigger(trigger);
    go->AddComponent<Recorder>(&heard);
  };
  make("zone", Vector3(0), true);
  make("item", Vector3(0.2f, 0, 0), false);
  make("item2", Vector3(-0.2f, 0, 0), false);
  for (int i = 0; i < 6; ++i) own->Tick(1.f / 60.f);
  ASSERT_EQ(heard.size(), 4u);
  own.reset();  // every pair ends here; a receiver freed before its partner must not be called
  int exits = 0;
  for (const Heard& h : heard) exits += h.kind == "exit";
  EXPECT_EQ(exits, 4);

  // A new Engine where the old one was gets a clean world.
  own.emplace();
  heard.clear();
  make("zone", Vector3(0), true);
  make("item", Vector3(0.2f, 0, 0), false);
  EXPECT_EQ(PhysicsSystem::Of(*own).colliderCount(), 2u);
  for (int i = 0; i < 6; ++i) own->Tick(1.f / 60.f);
  EXPECT_EQ(heard.size(), 2u);
  own.reset();
}

TEST_F(TriggerEvents, TwoEnginesKeepSeparateWorlds) {
  Sphere("zone", Vector3(0), 1, true);
  {
    Engine other;
    GameObject* go = other.CreateGameObject("stranger");
    go->AddComponent<SphereCollider>();
    go->AddComponent<Recorder>(&log);
    EXPECT_NE(&PhysicsSystem::Of(other), &PhysicsSystem::Of(engine));
    for (int i = 0; i < 6; ++i) {
      engine.Tick(1.f / 60.f);
      other.Tick(1.f / 60.f);
    }
    EXPECT_TRUE(log.empty());
  }
}

// A destroy callback of the Engine's teardown enables a collider and a body after every other one has
// left; the world lets them go when it is freed, so their own destruction, later in the teardown,
// never reaches it (ASan builds catch that).
TEST(PhysicsTeardown, AColliderEnabledWhileTheEngineEndsIsLetGoWithTheWorld) {
  struct MakesABodyOnDestroy : Component {
    size_t* colliders = nullptr;
    size_t* bodies = nullptr;
    void OnDestroy() override {
      Engine& e = *gameObject()->engine();
      GameObject* late = e.CreateGameObject("late");
      late->AddComponent<SphereCollider>();
      late->AddComponent<Rigidbody>();
      *colliders = PhysicsSystem::Of(e).colliderCount();
      *bodies = PhysicsSystem::Of(e).bodyCount();
    }
  };
  size_t colliders = 0, bodies = 0;
  {
    Engine e;
    auto* maker = e.CreateGameObject("maker")->AddComponent<MakesABodyOnDestroy>();
    maker->colliders = &colliders;
    maker->bodies = &bodies;
  }
  EXPECT_EQ(colliders, 1u);
  EXPECT_EQ(bodies, 1u);
}

TEST_F(TriggerEvents, CollidersOfOneBodyNeverPairWithEachOther) {
  GameObject* body = Object("body", Vector3(0, 3, 0));
  body->AddComponent<Rigidbody>()->SetUseGravity(false);
  AddSphere(body, 0.5f, false);
  body->AddComponent<Recorder>(&log);
  GameObject* sensor = Object("sensor", Vector3(0, 3, 0), &body->transform());
  AddSphere(sensor, 1, true);
  sensor->AddComponent<Recorder>(&log);
  Frames(10);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(sensor->GetComponent<Collider>()->attachedRigidbody(), body->GetComponent<Rigidbody>());
}

}  // namespace
}  // namespace engine::physics_test
