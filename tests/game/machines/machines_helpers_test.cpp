/*
 * Checks the small components that surround a machine: a hint object tied to upgrade state, a
 * preview camera, a growing collider, a starting pile of money, doors and storage points. The
 * tests wire them through their fields inside a Build scope, then drive the machine, its variables
 * or a collection and read the visible result, such as an object's active flag, a scale or an
 * animator bool. A Step after building lets the components start before most checks. Time is
 * counted in frames at 60 per second, and the money tests add a restart to see what carries over.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "game/items/item.h"
#include "game/items/item_property.h"
#include "game/machines/by_machine_status_activator.h"
#include "game/machines/door.h"
#include "game/machines/machine_preview.h"
#include "game/machines/resource_storage.h"
#include "game/machines/smooth_create_collider.h"
#include "game/machines/start_money.h"
#include "machines_fixture.h"

namespace {

using namespace machines_testing;
using Core::CollectableItems::Items::Item;
using Core::CollectableItems::Items::Properties::MoneyProperty;

class MachinesHelpersTest : public MachinesWorld {
 protected:
  // The value goes into the store under the variable's name before the component is made, so that
  // it is there to be read. Names must therefore differ between variables of one test. Call it
  // inside a Build scope, because the fields are set after AddComponent.
  SaveableVariable* MakeVariable(const std::string& name, int max, int value) {
    store.SetInt(name, value);
    auto* v = Make(name)->AddComponent<SaveableVariable>();
    v->_valueName = name;
    v->_maxValue = max;
    return v;
  }
  // Adding 0.5 rounds to the nearest frame, so a product just under a whole number does not lose
  // one: 0.9 s gives 54 frames.
  int Seconds(float s) const { return static_cast<int>(s * 60.f + 0.5f); }
};

// --- Status object ----------------------------------------------------------------------------------------

TEST_F(MachinesHelpersTest, StatusObjectShowsWhileTheBuiltMachineCanStillBeUpgraded) {
  struct Case {
    const char* name;
    int machine;  // 0 none, 1 hidden, 2 created
    std::vector<std::pair<int, int>> variables;  // value, max
    bool sceneActive;
    bool active;  // after the first frame
  } cases[] = {
      {"no machine, room to grow", 0, {{0, 3}}, false, true},
      {"no machine, all at the top", 0, {{3, 3}, {2, 2}}, true, true},   // nothing written: keeps its state
      {"no machine, all at the top, hidden", 0, {{3, 3}}, false, false},
      {"hidden machine", 1, {{0, 3}}, true, true},                        // keeps its scene state too
      {"built machine, one can grow", 2, {{3, 3}, {1, 2}}, false, true},
      {"built machine, no variables", 2, {}, true, true},
      {"built machine, no variables, hidden", 2, {}, false, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MachineRig m;
    ByMachineStatusActivator* status = nullptr;
    engine::GameObject* hint = nullptr;
    // The loop shares one world and one store, so the running number keeps machines and variables
    // of different cases apart, as in "V0_0" and "V1_0".
    const std::string suffix = std::to_string(n++);
    Build([&] {
      // For 0 the rig stays empty, and the component has to work without a machine.
      if (c.machine) m = MakeMachine("M" + suffix, 10, {0, 0, 0}, false, c.machine == 2);
      hint = Make("Hint");
      hint->SetActive(c.sceneActive);
      status = Make("Status")->AddComponent<ByMachineStatusActivator>();
      status->_machine = m.machine;
      status->_activatedObject = hint;
      int k = 0;
      for (auto [value, max] : c.variables)
        status->_saveableVariables.push_back(MakeVariable("V" + suffix + "_" + std::to_string(k++), max, value));
    });
    Step();
    EXPECT_EQ(hint->activeSelf(), c.active);
  }
}

TEST_F(MachinesHelpersTest, StatusObjectFollowsCreationAndUpgrades) {
  MachineRig m;
  ByMachineStatusActivator* status = nullptr;
  engine::GameObject* hint = nullptr;
  SaveableVariable *power = nullptr, *speed = nullptr;
  Build([&] {
    m = MakeMachine("Press", 10, {0, 0, 0}, true);
    hint = Make("Hint");
    status = Make("Status")->AddComponent<ByMachineStatusActivator>();
    status->_machine = m.machine;
    status->_activatedObject = hint;
    // Power stands at 0 of 2 and Speed at 1 of 1, so at first only Power leaves room to grow.
    power = MakeVariable("Power", 2, 0);
    speed = MakeVariable("Speed", 1, 1);
    status->_saveableVariables = {power, speed};
  });
  Step();
  EXPECT_TRUE(hint->activeSelf()) << "scene state kept while waiting for the machine";
  EXPECT_FALSE(status->IsActive());
  m.machine->CreateMachine();
  EXPECT_TRUE(status->IsActive());
  // The hint is switched by hand against the component's wish, so that any write would show. Power
  // at 1 of 2 can still grow, the wish stays true, and the hint must stay hidden.
  hint->SetActive(false);
  power->SetValue(1);
  EXPECT_FALSE(hint->activeSelf()) << "no change of the wish, nothing written";
  // Now 2 of 2 and 1 of 1: nothing can grow, and the wish turns false.
  power->SetValue(2);
  EXPECT_FALSE(status->IsActive());
  // The same trick the other way round: Speed is set to the value it has, the wish stays false,
  // and the hint must stay visible.
  hint->SetActive(true);
  speed->SetValue(1);
  EXPECT_TRUE(hint->activeSelf());
  // Speed at 0 of 1 has room again, so one variable below its maximum is enough.
  speed->SetValue(0);
  EXPECT_TRUE(status->IsActive());
  EXPECT_TRUE(hint->activeSelf());
  power->SetValue(2);
  speed->SetValue(1);
  EXPECT_FALSE(hint->activeSelf());
}

// --- Preview camera -------------------------------------------------------------------------------------

TEST_F(MachinesHelpersTest, PreviewIgnoresTheReplayOfTheFirstSecondsThenShowsForItsDuration) {
  MachineRig created, later;
  MachinePreview *replayed = nullptr, *preview = nullptr;
  engine::GameObject *camA = nullptr, *camB = nullptr;
  Build([&] {
    created = MakeMachine("Built", 10, {0, 0, 0}, false, true);
    later = MakeMachine("Later", 10, {30, 0, 0});
    camA = Make("CamA");
    camA->SetActive(false);
    camB = Make("CamB");
    camB->SetActive(false);
    replayed = Make("PreviewA")->AddComponent<MachinePreview>();
    replayed->_machine = created.machine;
    replayed->_camera = camA;
    replayed->_previewAction = MachineActionType::CREATE;
    preview = Make("PreviewB")->AddComponent<MachinePreview>();
    preview->_machine = later.machine;
    preview->_camera = camB;
    preview->_previewAction = MachineActionType::OPEN;
  });
  // The flag gathers every frame looked at, since a camera that came on briefly would be missed by
  // a single check at the end.
  bool shownA = false;
  // 180 - 2 = 178 frames, which stops just short of the 3 s during which actions are ignored.
  for (int i = 0; i < Seconds(3.f) - 2; ++i) {
    Step();
    shownA |= camA->activeSelf();
  }
  EXPECT_FALSE(preview->IsWaitingForActions());
  later.machine->OpenMachine();  // inside the first 3 s
  Step(Seconds(3.f));
  shownA |= camA->activeSelf();
  EXPECT_FALSE(shownA);
  EXPECT_FALSE(camB->activeSelf());
  ASSERT_TRUE(preview->IsWaitingForActions());

  // From here the preview is listening, so this opening counts where the earlier one did not.
  later.machine->OpenMachine();
  later.machine->CreateMachine();  // not the action it previews
  // Frames since the opening: 54 here with the camera still off, 66 after the next wait with it
  // on, 144 with it still on, and 162 with it off. The camera must therefore come on between 0.9 s
  // and 1.1 s and go off between 2.4 s and 2.7 s.
  Step(Seconds(0.9f));
  EXPECT_FALSE(camB->activeSelf());
  Step(Seconds(0.2f));
  EXPECT_TRUE(camB->activeSelf());
  Step(Seconds(1.3f));
  EXPECT_TRUE(camB->activeSelf());
  Step(Seconds(0.3f));
  EXPECT_FALSE(camB->activeSelf());
  // Two more seconds would bring a second showing to light if the creation had been queued behind
  // the opening.
  Step(Seconds(2.f));
  EXPECT_FALSE(camB->activeSelf()) << "the creation did not count";
}

TEST_F(MachinesHelpersTest, PreviewRunsOnRequestAndNeverLeavesItsCameraOnWhenCutShort) {
  MachinePreview* preview = nullptr;
  engine::GameObject* cam = nullptr;
  Build([&] {
    cam = Make("Cam");
    cam->SetActive(false);
    preview = Make("Preview")->AddComponent<MachinePreview>();
    preview->_camera = cam;
  });
  Step();
  // No machine is assigned, so the request alone starts the showing: no delay, then half a second.
  preview->Preview(0.f, 0.5f);
  Step();
  EXPECT_TRUE(cam->activeSelf());
  // Switching the object off in the middle must turn the camera off in the same call, as nothing
  // is stepped before the check.
  preview->gameObject()->SetActive(false);
  EXPECT_FALSE(cam->activeSelf());
  // 60 frames are longer than the 0.5 s showing, so a leftover routine would have had time to
  // touch the camera.
  Step(60);
  EXPECT_FALSE(cam->activeSelf());
}

// --- Collider of a created machine ----------------------------------------------------------------------

TEST_F(MachinesHelpersTest, CreationSwitchesTheColliderOnAtOnceOrGrowingSmoothly) {
  for (float grow : {0.f, 0.5f}) {
    SCOPED_TRACE(grow);
    MachineRig m;
    engine::GameObject* body = nullptr;
    Build([&] {
      m = MakeMachine("Press" + std::to_string(static_cast<int>(grow * 10)), 10, {0, 0, 0});
      body = Make("Collider");
      // This scale is the full size that the growth has to reach; no field of the component states
      // it.
      body->transform().SetLocalScale({2, 3, 2});
      body->AddComponent<engine::BoxCollider>();
      body->SetActive(false);
      auto* smooth = Make("Smooth")->AddComponent<SmoothCreateCollider>();
      smooth->_machine = m.machine;
      smooth->_colliderObject = body;
      smooth->_growDuration = grow;
    });
    Step();
    EXPECT_FALSE(body->activeSelf());
    m.machine->CreateMachine();
    // The collider is on as soon as CreateMachine returns, even when it still has to grow.
    EXPECT_TRUE(body->activeSelf());
    if (grow == 0.f) {
      EXPECT_EQ(body->transform().localScale(), engine::Vector3(2, 3, 2));
      continue;
    }
    // The first sample is taken before any Step, to catch the scale that the creation itself sets.
    std::vector<float> heights{body->transform().localScale().y};
    // Growing for 0.5 s takes 30 frames; 40 leave a margin.
    for (int i = 0; i < 40; ++i) {
      Step();
      heights.push_back(body->transform().localScale().y);
    }
    EXPECT_LT(heights[0], 0.01f);
    EXPECT_GT(heights[0], 0.f) << "never a zero scale";
    for (size_t i = 1; i < heights.size(); ++i) EXPECT_GE(heights[i], heights[i - 1]);
    // Sample 15 is halfway through the 30 frames, where even growth to 3 gives about 1.5. The wide
    // bounds leave room for the exact frame on which the growth begins.
    EXPECT_GT(heights[15], 1.f);
    EXPECT_LT(heights[15], 2.f);
    EXPECT_FLOAT_EQ(heights.back(), 3.f);
    // A second creation event (a replay) grows it again to the same full size.
    m.machine->CreateMachine();
    Step(40);
    EXPECT_FLOAT_EQ(body->transform().localScale().y, 3.f);
  }
}

// --- Start money ----------------------------------------------------------------------------------------

class StartMoneyTest : public MachinesHelpersTest {
 protected:
  // Appends to `items`, so after a restart the caller must clear the old pointers before calling
  // it again.
  void BuildPile() {
    Build([&] {
      first = MakeMachine("Press", 10, {0, 0, 0});
      engine::GameObject* pile = Make("StartMoney");
      // The collection hangs under the StartMoney object, so it goes when that object does.
      collection = Make("Pile", &pile->transform())->AddComponent<ItemsCollection>();
      collection->_size = 10;
      start = pile->AddComponent<StartMoney>();
      start->_cost = 50;
      start->_firstMachine = first.machine;
      start->_moneyCollection = collection;
      for (int i = 0; i < 3; ++i) {
        engine::GameObject* go = Make("Money" + std::to_string(i));
        // All three bundles start at 5, so a 50 found later can only come from _cost.
        go->AddComponent<MoneyProperty>()->Cost = 5;
        items.push_back(go->AddComponent<Item>());
        start->_moneyItems.push_back(items.back());
      }
    });
  }
  MachineRig first;
  ItemsCollection* collection = nullptr;
  StartMoney* start = nullptr;
  std::vector<Item*> items;
};

TEST_F(StartMoneyTest, PileIsLaidOutWithTheLastBundleWorthTheSetSum) {
  BuildPile();
  Step();
  ASSERT_EQ(collection->ContainedCount(), 3);
  // GetItem(false) reads the head and GetItem(true) the tail, so the first array entry is at the
  // head.
  EXPECT_EQ(collection->GetItem(false), items[0]) << "in array order";
  EXPECT_EQ(collection->GetItem(true), items[2]);
  EXPECT_EQ(items[0]->GetProperty<MoneyProperty>()->Cost, 5);
  EXPECT_EQ(items[1]->GetProperty<MoneyProperty>()->Cost, 5);
  // The set sum replaces the last bundle's own 5 and is not shared out, which makes the pile worth
  // 5 + 5 + 50 = 60.
  EXPECT_EQ(items[2]->GetProperty<MoneyProperty>()->Cost, 50);
  EXPECT_FALSE(first.machine->IsOpen());
}

TEST_F(StartMoneyTest, PickingMoneyUpOpensTheFirstMachineAndThePileGoesTenSecondsLater) {
  BuildPile();
  Step();
  int opens = 0;
  auto c = first.machine->OpenMachineEvent.Connect([&](Machine*) { ++opens; });
  collection->RemoveItem(items[2]);
  EXPECT_TRUE(first.machine->IsOpen());
  EXPECT_EQ(opens, 1);
  // The Ref tells when the StartMoney component is gone, which the raw `start` pointer cannot.
  const engine::Ref<StartMoney> pile(start);
  Step(Seconds(5.f));
  collection->RemoveItem(items[1]);
  EXPECT_EQ(opens, 2) << "each pick-up repeats the opening";
  // 300 + 294 = 594 frames since the first pick-up, just short of 600. The next wait brings it to
  // 606, past ten seconds; a timer restarted by the second pick-up would run until 15 s.
  Step(Seconds(4.9f));
  EXPECT_TRUE(pile) << "a later pick-up does not postpone the end";
  Step(Seconds(0.2f));
  EXPECT_FALSE(pile);
}

TEST_F(StartMoneyTest, PileIsLaidOutAgainAtEveryStartAndOnlyReopens) {
  BuildPile();
  Step();
  collection->RemoveItem(items[0]);
  first.machine->CreateMachine();
  // The restart makes these pointers stale, and BuildPile would append the new items behind them.
  items.clear();
  Restart();
  BuildPile();
  Step();
  EXPECT_EQ(collection->ContainedCount(), 3);
  int opens = 0;
  auto c = first.machine->OpenMachineEvent.Connect([&](Machine*) { ++opens; });
  // The machine's created state came back after the restart, so picking money up raises no opening
  // event.
  collection->RemoveItem(items[0]);
  EXPECT_EQ(opens, 0) << "the machine is built already";
  EXPECT_TRUE(first.machine->IsCreated());
}

// --- Doors ----------------------------------------------------------------------------------------------

TEST_F(MachinesHelpersTest, DoorStartsInItsDefaultStateAndWritesTheAnimator) {
  for (bool open : {false, true}) {
    Door* door = nullptr;
    engine::Animator* animator = nullptr;
    Build([&] {
      engine::GameObject* go = Make("Door");
      animator = go->AddComponent<engine::Animator>();
      // The animator starts with the opposite value, so the check after the Step can pass only if
      // the door writes its default state.
      animator->SetBool("IsOpen", !open);
      door = go->AddComponent<Door>();
      door->_defaultOpenState = open;
    });
    Step();
    EXPECT_EQ(door->IsOpen(), open);
    EXPECT_EQ(animator->GetBool("IsOpen"), open);
    door->SetIsOpen(!open);
    EXPECT_EQ(animator->GetBool("IsOpen"), !open);
  }
}

TEST_F(MachinesHelpersTest, DoorStaysOpenWhileAnythingIsInside) {
  Door* door = nullptr;
  engine::Animator* animator = nullptr;
  DoorOpener* opener = nullptr;
  Build([&] {
    engine::GameObject* go = Make("Door");
    animator = go->AddComponent<engine::Animator>();
    door = go->AddComponent<Door>();
    engine::GameObject* front = Make("DoorTrigger");
    front->SetLayer(zoneLayer);
    auto* box = front->AddComponent<engine::BoxCollider>();
    box->SetTrigger(true);
    // The trigger reaches from -2 to 2 in x, so the positions at 0.5 and -0.5 are inside and those
    // at 20 and -20 far outside.
    box->SetSize({4, 2, 4});
    opener = front->AddComponent<DoorOpener>();
    opener->_door = door;
  });
  Player* character = MakeCharacter({20, 0, 0});
  engine::GameObject* cart = nullptr;
  Build([&] {
    // The cart is a bare collider on the player layer with no Player on it, so the count cannot
    // depend on that component.
    cart = Make("Cart");
    cart->SetLayer(playerLayer);
    cart->transform().SetPosition({-20, 0, 0});
    cart->AddComponent<engine::SphereCollider>();
  });
  Step(2);
  EXPECT_FALSE(animator->GetBool("IsOpen"));
  MoveTo(character, {0.5f, 0, 0});
  EXPECT_TRUE(door->IsOpen());
  EXPECT_TRUE(animator->GetBool("IsOpen"));
  MoveTo(cart->GetComponent<engine::SphereCollider>(), {-0.5f, 0, 0});
  EXPECT_EQ(opener->ObjectCount(), 2u);
  MoveTo(character, {20, 0, 0});
  // The door closes on the last exit and not on the first: the count falls from 2 to 1 here and
  // reaches 0 only when the cart is gone.
  EXPECT_TRUE(door->IsOpen()) << "the cart is still inside";
  EXPECT_EQ(opener->ObjectCount(), 1u);
  world->Destroy(cart);  // destroyed inside: its exit still comes
  Step(2);
  EXPECT_FALSE(door->IsOpen());
  EXPECT_FALSE(animator->GetBool("IsOpen"));
  EXPECT_EQ(opener->ObjectCount(), 0u);
}

// --- Storage points -------------------------------------------------------------------------------------

TEST_F(MachinesHelpersTest, AssistantPointIsAnyOfThePointsAtRandom) {
  // A fixed seed makes the draws repeat from run to run.
  engine::Random::InitState(7);
  ResourceStorage* storage = nullptr;
  std::vector<engine::Transform*> points;
  Build([&] {
    storage = Make("Storage")->AddComponent<ResourceStorage>();
    for (int i = 0; i < 3; ++i) {
      points.push_back(&Make("Point" + std::to_string(i), &storage->transform())->transform());
      storage->_assistantPoints.emplace_back(points.back());
    }
  });
  std::set<engine::Transform*> seen;
  // With three equally likely points, the chance that 200 draws miss one is about 3 * (2/3)^200,
  // which is next to nothing.
  for (int i = 0; i < 200; ++i) {
    engine::Transform* p = storage->AssistantPoint();
    ASSERT_NE(std::find(points.begin(), points.end(), p), points.end());
    seen.insert(p);
  }
  EXPECT_EQ(seen.size(), 3u);
  storage->_assistantPoints.clear();
  // With no points to choose from the result is null, so a caller has to check for it.
  EXPECT_EQ(storage->AssistantPoint(), nullptr);
}

}  // namespace
